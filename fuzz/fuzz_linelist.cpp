// Drives the line list with operations read from the input and checks it, after every step,
// against a plain model: a vector of lines and whether the last one still lacks its CR LF.
#include "Classes.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

struct Model
{
    QStringList lines;
    bool lastOpen = false;

    void add(const QString &s)
    {
        QStringList pieces = s.split(QStringLiteral("\r\n"));
        if (lastOpen) {
            // Joined to the open last line by a CR LF; an empty last piece is then only the
            // remainder after a final CR LF.
            lastOpen = !pieces.last().isEmpty();
            if (!lastOpen)
                pieces.removeLast();
        }
        lines += pieces;
    }

    void deleteFirst()
    {
        if (lines.isEmpty())
            return;
        lines.removeFirst();
        if (lines.isEmpty())
            lastOpen = false;
    }

    QString text() const
    {
        QString t;
        for (const QString &line : lines)
            t += line + QStringLiteral("\r\n");
        return t;
    }
};

void check(const TStrings &list, const Model &model)
{
    if (list.Count() != model.lines.size() || list.Text() != model.text())
        std::abort();
    for (int i = 0; i < model.lines.size(); ++i) {
        if (list.Strings(i) != model.lines[i])
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char alphabet[] = {'A', 'B', '\r', '\n', ' ', '"'};
    TStrings list;
    Model model;
    int brackets = 0;
    size_t i = 0;
    while (i < size) {
        const uint8_t op = data[i++];
        switch (op % 6) {
        case 0: {
            const size_t length = i < size ? data[i++] % 8 : 0;
            QString s;
            for (size_t k = 0; k < length && i < size; ++k)
                s += QLatin1Char(alphabet[data[i++] % sizeof alphabet]);
            const int count = list.Count();
            if (list.Add(s) != count)
                std::abort();
            model.add(s);
            break;
        }
        case 1:
            list.Delete(0);
            model.deleteFirst();
            break;
        case 2:
            list.Clear();
            model = Model();
            break;
        case 3:
            list.BeginUpdate();
            ++brackets;
            break;
        case 4:
            list.EndUpdate();
            brackets = brackets > 0 ? brackets - 1 : 0;
            break;
        default:
            if (list.Strings(model.lines.size()) != QString() || list.Strings(-1) != QString())
                std::abort();
            break;
        }
        if (list.UpdateCount() != brackets)
            std::abort();
        check(list, model);
    }
    return 0;
}
