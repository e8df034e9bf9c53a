/*
 * Makes theme icons findable and recolours one-colour theme icons to match the application's
 * palette. useInstalledIconThemes does its setup once per process through a function-local static.
 * symbolicIcon wraps a theme icon in TintedIconEngine, which asks the wrapped icon for a pixmap at
 * device size and paints the palette colour over its opaque pixels each time it draws, so a
 * palette change shows at the next paint. Size and name queries go straight to the wrapped icon.
 */
#include "platform/IconTheme.h"

#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QStandardPaths>

namespace platform {

void useInstalledIconThemes()
{
    // The lambda runs once, under C++'s thread-safe initialisation of statics; later calls only
    // read the flag, which is what makes repeated calls harmless.
    static const bool done = [] {
        QStringList paths = QIcon::themeSearchPaths();
        const QStringList system = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                             QStringLiteral("icons"), QStandardPaths::LocateDirectory);
        for (const QString &path : system) {
            // The search paths already set keep their order and come first; system folders are
            // appended after them, each once.
            if (!paths.contains(path))
                paths.append(path);
        }
        QIcon::setThemeSearchPaths(paths);
        const QString desktopTheme = QIcon::themeName();
        // "hicolor" is the common fallback theme, so holding it is treated the same as naming no
        // desktop theme.
        if (desktopTheme.isEmpty() || desktopTheme == QLatin1String("hicolor"))
            QIcon::setThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace platform

namespace platform {

namespace {

// The theme's icon with its shape kept and its colour replaced.
class TintedIconEngine : public QIconEngine
{
public:
    explicit TintedIconEngine(QIcon icon) : m_icon(std::move(icon)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        // Drawn in device pixels: on a 2x screen a 16x16 rect asks for a 32x32 pixmap, and a ratio
        // of 2 makes drawPixmap fit it back into the 16x16 logical rect without blurring.
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap shown = scaledPixmap(rect.size() * scale, mode, state, scale);
        shown.setDevicePixelRatio(scale);
        painter->drawPixmap(rect, shown);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    // `size` in device pixels.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        // Asked at ratio 1.0 so that `size` is taken as exact pixels; the caller's ratio argument
        // is not used here.
        QPixmap shape = m_icon.pixmap(size, 1.0, mode, state);
        if (shape.isNull())
            return shape;
        QPainter painter(&shape);
        // SourceIn keeps the shape's alpha and takes only the colour from the fill, so the colour
        // lands only where the icon is opaque and antialiased edges keep their softness.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(shape.rect(), colour(mode));
        return shape;
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_icon.actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_icon.availableSizes(mode, state);
    }
    QString iconName() override { return m_icon.name(); }
    bool isNull() override { return m_icon.isNull(); }
    QString key() const override { return QStringLiteral("platform.tinted"); }
    QIconEngine *clone() const override { return new TintedIconEngine(m_icon); }

private:
    // Read from the current application palette at each paint, not stored, so a switch between
    // light and dark palettes recolours icons already made.
    static QColor colour(QIcon::Mode mode)
    {
        const QPalette palette = QGuiApplication::palette();
        switch (mode) {
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        case QIcon::Selected:
            return palette.color(QPalette::HighlightedText);
        case QIcon::Normal:
        case QIcon::Active:
            break;
        }
        return palette.color(QPalette::WindowText);
    }

    QIcon m_icon;
};

} // namespace

QIcon symbolicIcon(const QString &name)
{
    const QIcon themed = QIcon::fromTheme(name);
    // A missing theme icon comes back unwrapped and null, so callers can still test isNull() and
    // fall back to another icon.
    return themed.isNull() ? themed : QIcon(new TintedIconEngine(themed));
}

} // namespace platform
