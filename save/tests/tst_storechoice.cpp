#include "StoreChoice.h"

#include <QTest>

// Where the list goes under a system that virtualizes the writes of old programs: the folder
// beside the executable or the user's virtual store, from the policy, the folder's place, what
// the user may do there, and where a list stands already.
class tst_StoreChoice : public QObject
{
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
};

Q_DECLARE_METATYPE(ListAt)
Q_DECLARE_METATYPE(SaveTo)

void tst_StoreChoice::choice_data()
{
    QTest::addColumn<bool>("policyOn");
    QTest::addColumn<bool>("virtualized");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<ListAt>("list");
    QTest::addColumn<SaveTo>("expected");

    // A standard user and a game under Program Files: the game reads the store.
    QTest::newRow("protected folder, no list yet") << true << true << false << ListAt::Nowhere << SaveTo::Store;
    QTest::newRow("protected folder, the installer's list only")
        << true << true << false << ListAt::Folder << SaveTo::Store;
    QTest::newRow("protected folder, a list in the store") << true << true << false << ListAt::Store << SaveTo::Store;
    QTest::newRow("protected folder, lists in both") << true << true << false << ListAt::Both << SaveTo::Store;

    // An administrator's run, or a folder whose access the user was given.
    QTest::newRow("writable folder, no list yet") << true << true << true << ListAt::Nowhere << SaveTo::Folder;
    QTest::newRow("writable folder, its own list") << true << true << true << ListAt::Folder << SaveTo::Folder;
    QTest::newRow("writable folder, a list in the store hides its own")
        << true << true << true << ListAt::Store << SaveTo::Store;
    QTest::newRow("writable folder, lists in both: the store's is read")
        << true << true << true << ListAt::Both << SaveTo::Store;

    // Only Program Files, ProgramData and the Windows folder are virtualized.
    QTest::newRow("elsewhere, refusing: refused where it is")
        << true << false << false << ListAt::Nowhere << SaveTo::Folder;
    QTest::newRow("elsewhere, a store copy is nobody's") << true << false << false << ListAt::Both << SaveTo::Folder;
    QTest::newRow("elsewhere, writable") << true << false << true << ListAt::Folder << SaveTo::Folder;

    // Virtualization turned off: old programs are refused too, and read the folder.
    QTest::newRow("policy off, protected folder") << false << true << false << ListAt::Nowhere << SaveTo::Folder;
    QTest::newRow("policy off, a leftover store copy") << false << true << false << ListAt::Store << SaveTo::Folder;
    QTest::newRow("policy off, lists in both") << false << true << true << ListAt::Both << SaveTo::Folder;
    QTest::newRow("policy off, elsewhere") << false << false << true << ListAt::Folder << SaveTo::Folder;
}

void tst_StoreChoice::choice()
{
    QFETCH(bool, policyOn);
    QFETCH(bool, virtualized);
    QFETCH(bool, folderWritable);
    QFETCH(ListAt, list);
    QFETCH(SaveTo, expected);

    StoreFacts facts;
    facts.policyOn = policyOn;
    facts.virtualized = virtualized;
    facts.folderWritable = folderWritable;
    facts.list = list;
    QCOMPARE(ChooseSaveFolder(facts), expected);
}

QTEST_GUILESS_MAIN(tst_StoreChoice)
#include "tst_storechoice.moc"
