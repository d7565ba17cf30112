#include "Memo.h"

#include "Graphics.h"

class TMemo::TMemoStrings : public TStrings
{
public:
    explicit TMemoStrings(TMemo *memo) : FMemo(memo) {}

protected:
    void Changed() override
    {
        // Inside a bracket the text is left alone, so many changes cost one rebuild. The line ends
        // are converted in a copy, not in the list.
        if (UpdateCount() == 0)
            FMemo->setPlainText(QString(RawText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        TStrings::Changed();
    }

    void SetUpdateState(bool updating) override
    {
        FMemo->setUpdatesEnabled(!updating);
        TStrings::SetUpdateState(updating);
    }

private:
    TMemo *FMemo;
};

TMemo::TMemo(QWidget *parent) : QPlainTextEdit(parent), FLines(std::make_unique<TMemoStrings>(this))
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

TMemo::~TMemo() = default;

TStrings *TMemo::LineList() const
{
    return FLines.get();
}

void TMemo::SetColor(const QString &name)
{
    FColor = name;
    SetWidgetColor(this, QPalette::Base, name);
}

QStringList TMemo::StoredLines() const
{
    QStringList lines;
    for (int i = 0; i < FLines->Count(); ++i)
        lines.append(FLines->Strings(i));
    return lines;
}

void TMemo::SetStoredLines(const QStringList &lines)
{
    FLines->Assign(lines);
}
