// The application style with its standard icons made when first drawn or
// measured. Qt's widgets ask the style for icons they may never show (a menu
// bar's or tool bar's extension arrow, a dock's buttons, a line edit's clear
// button), and the first icon the style reads from an image file loads every
// image-format plug-in. A host sets it once after making its QApplication:
// QApplication::setStyle(new DeferredIconStyle).
#pragma once

#include <QProxyStyle>

class DeferredIconStyle : public QProxyStyle
{
    Q_OBJECT
public:
    // Over the given style, which it owns, or else the one the application
    // would make (the desktop's, or the one asked for with -style).
    explicit DeferredIconStyle(QStyle *base = nullptr);

    // An icon that asks the base style for the real one when first painted,
    // measured or tested for nullness, with the same option's direction,
    // palette and state and the same widget (while it lives).
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
