// Draws a QIcon from an SVG text at whatever size a widget asks for, styled by
// the application style and kept in Qt's pixmap cache. A process-wide style
// text can be injected at the "<style/>" placeholder to recolour every icon.
#pragma once

#include <QIcon>
#include <QIconEngine>
#include <QString>

#include <memory>

class SVGIconEngine : public QIconEngine
{
public:
    // Takes the next serial number; copies and owns the text when copyText.
    SVGIconEngine(const char *text, bool copyText);
    ~SVGIconEngine() override;

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine *clone() const override;

    int serial() const { return m_serial; }
    // The pixmap-cache key of one request; every size, mode and state differs.
    QString cacheKey(const QSize &size, QIcon::Mode mode, QIcon::State state) const;

private:
    SVGIconEngine(const SVGIconEngine &other);
    QPixmap renderPixmap(const QSize &size) const;

    std::unique_ptr<char[]> m_ownedText; // set when the engine owns its text
    const char *m_text = nullptr;
    bool m_ownsText = false;
    int m_serial = 0;
};

// The serial number the next engine made by svgIcon takes; clones take none.
extern int nextSvgIconSerial;
// Replaces every "<style/>" before rendering when not empty. Nothing in the
// library sets it; pixmaps already cached keep their old look.
extern QString svgIconStyle;

// An icon drawn from the SVG text. The catalogue's texts are constant data,
// so it borrows them (copyText false).
QIcon svgIcon(const char *text, bool copyText);
