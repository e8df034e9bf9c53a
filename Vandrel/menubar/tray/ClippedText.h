#pragma once

#include <QColor>
#include <QLabel>
#include <QStringList>

class QFont;

namespace vandrel::menubar {

// The lines `text` takes at `width` in `font`, at most `maxLines` of them:
// broken between words, a word longer than a line between letters, and the
// last line cut with "…" when more is left.
QStringList clippedLines(const QString &text, const QFont &font, qreal width, int maxLines);

// Plain text in at most `maxLines` lines at the width the label is given
// (clippedLines), however long its words. A lead in front of it (a kind
// label) may have a colour of its own. The label's text is what it shows;
// assistive technology reads the whole text.
class ClippedText : public QLabel
{
    Q_OBJECT

public:
    ClippedText(const QString &text, int maxLines, QWidget *parent);

    // Colours the start of the text, when it begins with `lead`.
    void setLead(const QString &lead, const QColor &colour);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList linesAt(int contentsWidth) const;
    int heightOf(qsizetype lines) const;

    QString m_text;
    int m_maxLines;
    QString m_lead;
    QColor m_leadColour;
};

} // namespace vandrel::menubar
