#pragma once

#include "Classes.h"

#include <QPlainTextEdit>

#include <memory>

// A multi-line text control whose text is its line list, LineList(), which the stored property
// Lines reads and replaces as a whole. It shows the lines as they are and redraws after a
// change, or once at the end of an update bracket.
class TMemo : public QPlainTextEdit
{
    Q_OBJECT
    Q_PROPERTY(QStringList Lines READ StoredLines WRITE SetStoredLines)
    Q_PROPERTY(QString Color READ Color WRITE SetColor)

public:
    explicit TMemo(QWidget *parent);
    ~TMemo() override;

    TStrings *LineList() const;

    QString Color() const { return FColor; }
    void SetColor(const QString &name);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool value) { setReadOnly(value); }

    QStringList StoredLines() const;
    void SetStoredLines(const QStringList &lines);

private:
    class TMemoStrings;
    std::unique_ptr<TMemoStrings> FLines;
    QString FColor = QStringLiteral("clWindow");
};
