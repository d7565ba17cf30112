// Apply's costs: building the list and saving it (with its syncs) into a tmpfs and onto the
// disk of the build folder, the time from a click on the Apply button to the completion box
// being shown, and the banner decode.
#include "LogMemo.h"
#include "FolderPin.h"
#include "Application.h"
#include "Image.h"
#include "Jpeg.h"
#include "StdCtrls.h"
#include "Apply.h"
#include "Unit1.h"

#include <QFile>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// A main window whose executable lives in folder, with Brazil, Japan and SteelWorks ticked.
struct Window
{
    explicit Window(const QString &folder) : application(FolderPin(QFile::encodeName(folder + QLatin1Char('/'))))
    {
        application.SetTitle(QStringLiteral("ULK-LEV_SELECTOR"));
        form = std::make_unique<TForm1>(nullptr);
        form->CheckBox2->setChecked(true);
        form->CheckBox8->setChecked(true);
        form->CheckBox13->setChecked(true);
    }
    TApplication application;
    std::unique_ptr<TForm1> form;
};

// Closes the completion box as soon as it shows, noting when that was.
class BoxWatcher : public QObject
{
public:
    std::chrono::steady_clock::time_point shownAt;

protected:
    // Installed on the application object, the filter sees the events of all objects in the main
    // thread. It returns false so that the box still receives its show event.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(o)) {
                shownAt = std::chrono::steady_clock::now();
                // Queued, because the show event arrives while the box is still being shown;
                // accept runs when an event loop next takes control.
                QMetaObject::invokeMethod(box, &QDialog::accept, Qt::QueuedConnection);
            }
        }
        return false;
    }
};

void buildAndSave(benchmark::State &state, const QString &folder)
{
    Window w(folder);
    TLogMemo *memo = w.form->Memo1;
    for (auto _ : state) {
        memo->LineList()->Clear();
        memo->AddLine(QStringLiteral("\"BRAZIL\""));
        memo->AddLine(QStringLiteral("\"JAPAN\""));
        memo->AddLine(QStringLiteral("\"STEELWORKS\""));
        for (int i = memo->LineList()->Count(); i < 8; ++i)
            memo->AddLine(QStringLiteral("\"Empty\""));
        memo->LineList()->SaveToFile(w.application.ExeFolder(), "loadsave.dat");
    }
}

void BM_BuildAndSave_Tmpfs(benchmark::State &state)
{
    QTemporaryDir dir(QStringLiteral("/dev/shm/ulk-bench-XXXXXX"));
    buildAndSave(state, dir.path());
}

void BM_BuildAndSave_Disk(benchmark::State &state)
{
    // The current directory decides which file system is measured, so start the program from a
    // folder on the disk in question.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/ulk-bench-XXXXXX"));
    buildAndSave(state, dir.path());
}

void BM_ClickToCompletionBox_Disk(benchmark::State &state)
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/ulk-bench-XXXXXX"));
    // Declared after dir, so the window is gone before the temporary folder is removed.
    Window w(dir.path());
    w.form->show();
    BoxWatcher watcher;
    qApp->installEventFilter(&watcher);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The reading below relies on the box being shown before click returns, so that shownAt
        // belongs to this pass.
        w.form->Button1->click();
        state.SetIterationTime(std::chrono::duration<double>(watcher.shownAt - start).count());
    }
    qApp->removeEventFilter(&watcher);
}

void BM_DecodeBanner(benchmark::State &state)
{
    Window w(QDir::tempPath());
    const QByteArray jpeg = w.form->Image1->JpegImage()->Data();
    QImage image;
    QString error;
    for (auto _ : state) {
        if (!DecodeJpeg(jpeg, TJpegColours::TrueColour, &image, &error))
            state.SkipWithError("the banner does not decode");
        benchmark::DoNotOptimize(image.constBits());
    }
}

} // namespace

BENCHMARK(BM_BuildAndSave_Tmpfs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildAndSave_Disk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClickToCompletionBox_Disk)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(50)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_DecodeBanner)->Unit(benchmark::kMicrosecond);

int main(int argc, char *argv[])
{
    // Must precede the QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
