/*
 * Builds the names that assistive technology reads for month days and week items, and shows each
 * painted part of an AccessibleParts widget as a child accessible object. A factory installed once
 * returns a PartsInterface for any widget that implements AccessibleParts. That interface creates
 * a PartInterface for an index on first request, registers it with QAccessible and caches its id,
 * so later queries get the same object. Each PartInterface keeps only a guarded widget pointer and
 * an index, and reads its name, rect, role and state from the widget at every call. It therefore
 * follows changing items, and reads as invalid once its index passes the part count.
 */
#include "Vandrel/main/views/CalendarAccessibility.h"

#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/main/views/WeekLayout.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace vandrel::views {

// The loaded check comes first, so a day outside the loaded range never claims to have no items; a
// loaded day with 3 items ends in ", 3 items".
QString dayAccessibleName(QDate day, int items, bool loaded)
{
    QString count;
    if (!loaded)
        count = QStringLiteral("not loaded");
    else if (items == 0)
        count = QStringLiteral("no items");
    else
        count = items == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(items);
    return weekdayMonthDay(day) + QStringLiteral(", ") + count;
}

QString itemAccessibleName(const CalendarEvent &item, const QString &days)
{
    QString when;
    // A Google task that is not all-day gives only its start, as the due time; other timed items
    // give start to end.
    if (item.isAllDay)
        when = QStringLiteral("all day");
    else if (item.isGoogleTask())
        when = QStringLiteral("due ") + shortTime(item.start);
    else
        when = shortTime(item.start) + QStringLiteral(" to ") + shortTime(item.end);
    return weekItemLabel(item) + QStringLiteral(", ") + days + QStringLiteral(", ") + when + itemStateText(item);
}

QString itemStateText(const CalendarEvent &item)
{
    // The drawing strikes a closed task through; its name says so.
    return item.isTask() && item.isCompleted() ? QStringLiteral(", done") : QString();
}

QString daysAccessibleText(QDate first, QDate last)
{
    // A last day that is not after the first gives only the first day's text.
    return last > first ? weekdayMonthDay(first) + QStringLiteral(" to ") + weekdayMonthDay(last)
                        : weekdayMonthDay(first);
}

namespace {

AccessibleParts *partsOf(QWidget *widget)
{
    // Null when the widget does not implement AccessibleParts, which is why callers test it before
    // use.
    return dynamic_cast<AccessibleParts *>(widget);
}

// One part, read live from its widget: the parts change with the items.
class PartInterface : public QAccessibleInterface
{
public:
    PartInterface(QWidget *widget, int index) : m_widget(widget), m_index(index) {}

    bool isValid() const override
    {
        // The index is checked against the live count on each call, so a cached interface for a
        // part that has since gone reads as invalid instead of reaching past the end.
        return m_widget && partsOf(m_widget) && m_index < partsOf(m_widget)->partCount();
    }
    // No QObject stands behind a part; it exists only as an index into its widget.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_widget ? m_widget->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_widget); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? partsOf(m_widget)->partName(m_index) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect r = partsOf(m_widget)->partRect(m_index);
        // partRect is in widget coordinates and assistive technology expects screen ones, so the
        // top-left is mapped to the screen and the size is kept.
        return QRect(m_widget->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::Role role() const override
    {
        // The role needs no valid index, only a widget that still implements parts.
        return m_widget && partsOf(m_widget) ? partsOf(m_widget)->partRole() : QAccessible::NoRole;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const AccessibleParts *parts = partsOf(m_widget);
        s.focusable = true;
        s.selectable = true;
        s.selected = parts->partSelected(m_index);
        // Focused only while the widget holds the keyboard and its current part is this index.
        s.focused = m_widget->hasFocus() && parts->currentPart() == m_index;
        s.invisible = !parts->partShowing(m_index);
        // Only a part that reports a done state is checkable.
        if (const std::optional<bool> done = parts->partDone(m_index)) {
            s.checkable = true;
            s.checked = *done;
        }
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(&m_actions) : nullptr;
    }

private:
    // Press: what a click does.
    class Actions : public QAccessibleActionInterface
    {
    public:
        explicit Actions(PartInterface *part) : m_part(part) {}
        QStringList actionNames() const override { return {pressAction()}; }
        QStringList keyBindingsForAction(const QString &) const override { return {}; }
        void doAction(const QString &name) override
        {
            if (name == pressAction() && m_part->isValid())
                partsOf(m_part->m_widget)->pressPart(m_part->m_index);
        }

    private:
        // Not owning: Actions is a member of the PartInterface it points to, so both live and die
        // together.
        PartInterface *m_part;
    };

    QPointer<QWidget> m_widget;
    int m_index;
    Actions m_actions{this};
};

// The widget itself, whose children are its parts.
class PartsInterface : public QAccessibleWidget
{
public:
    explicit PartsInterface(QWidget *widget) : QAccessibleWidget(widget, partsOf(widget)->partsRole()) {}

    ~PartsInterface() override
    {
        // Deleting each registered id destroys the part interfaces that this widget's interface
        // created.
        for (const QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return partsOf(widget())->partCount(); }

    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Reusing the registered id keeps one interface per index, so a part stays the same object
        // across queries.
        if (const auto found = m_children.constFind(index); found != m_children.cend())
            return QAccessible::accessibleInterface(*found);
        auto *part = new PartInterface(widget(), index);
        // The id stays cached even if the part count later shrinks; isValid and indexOfChild
        // handle such stale entries.
        m_children.insert(index, QAccessible::registerAccessibleInterface(part));
        return part;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child)
                return it.key() < childCount() ? it.key() : -1;
        }
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i) {
            // x and y are screen coordinates, like rect(). Asking child(i) creates and caches an
            // interface for every part it passes over, and the first part that contains the point
            // wins.
            if (QAccessibleInterface *part = child(i); part->rect().contains(x, y))
                return part;
        }
        return nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        const int current = partsOf(widget())->currentPart();
        return widget()->hasFocus() && current >= 0 ? child(current) : nullptr;
    }

private:
    // Mutable because child(), a const query, fills it lazily.
    mutable QHash<int, QAccessible::Id> m_children;
};

QAccessibleInterface *partsFactory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    // Other objects get null, which leaves them to Qt's other factories.
    return widget && partsOf(widget) ? new PartsInterface(widget) : nullptr;
}

} // namespace

void installPartsAccessibility()
{
    // The static's initializer runs once, so the factory is installed once however often this is
    // called.
    static const bool installed = [] {
        QAccessible::installFactory(partsFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void notifyPartFocus(QWidget *widget, int index)
{
    // Nothing is sent while no assistive client is active, or when no part is current (-1).
    if (!QAccessible::isActive() || index < 0)
        return;
    QAccessibleEvent event(widget, QAccessible::Focus);
    event.setChild(index);
    QAccessible::updateAccessibility(&event);
}

void notifyPartFocusOnArrival(QWidget *widget, std::function<int()> currentPart)
{
    // Queued, so the lambda runs after the current event has been handled and after Qt has
    // announced the widget itself; it checks focus again because the keyboard may have moved on by
    // then.
    QMetaObject::invokeMethod(
        widget,
        [widget, currentPart = std::move(currentPart)] {
            if (widget->hasFocus())
                notifyPartFocus(widget, currentPart());
        },
        Qt::QueuedConnection);
}

} // namespace vandrel::views
