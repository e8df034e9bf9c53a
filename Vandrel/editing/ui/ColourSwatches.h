#pragma once

#include <QAbstractButton>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace vandrel {

// The editor's colour picker: a heading naming the chosen colour and twelve
// round swatches, the calendar's own colour first.
class ColourSwatches : public QWidget
{
    Q_OBJECT

public:
    struct Swatch {
        std::optional<QString> id; // none: the calendar's colour
        QString name;
    };
    // The eleven event colours in their fixed order.
    static const QList<Swatch> &swatchOrder();
    // The calendar swatch followed by the eleven.
    static QList<Swatch> allSwatches();
    static QString selectedName(const std::optional<QString> &selection);

    explicit ColourSwatches(QWidget *parent = nullptr);

    std::optional<QString> selection() const { return m_selection; }
    // Shows a selection without signalling.
    void setSelection(const std::optional<QString> &selection);
    QString heading() const;
    QList<QAbstractButton *> buttons() const { return m_buttons; }

Q_SIGNALS:
    // After every pick, also of the swatch already selected.
    void picked(const std::optional<QString> &selection);

private:
    void refresh();

    std::optional<QString> m_selection;
    QLabel *m_heading = nullptr;
    QList<QAbstractButton *> m_buttons;
};

} // namespace vandrel
