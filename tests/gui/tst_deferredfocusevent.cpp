/*
 * Checks that the event gives back its widget and, once that widget is deleted, null instead of a
 * dangling pointer.
 */
#include "gui/deferredfocusevent.h"

#include <memory>

#include <gtest/gtest.h>

TEST(DeferredFocusEvent, CarriesItsWidgetUntilTheWidgetIsGone)
{
    auto widget = std::make_unique<QWidget>();
    const DeferredFocusEvent event(widget.get());
    EXPECT_EQ(event.type(), QEvent::User);
    EXPECT_EQ(event.widget(), widget.get());
    widget.reset();
    EXPECT_EQ(event.widget(), nullptr);
}
