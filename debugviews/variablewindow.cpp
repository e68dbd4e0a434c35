/*
 * Connects a derived window's single view to the option values, the selected call frame and the
 * text exporter. setView has to run before the option setters, which use the view unchecked;
 * update, reset and the export slots do nothing without one. Option changes go straight to the
 * view through signal connections.
 */
#include "debugviews/variablewindow.h"

#include "debugviews/variableview.h"
#include "mainwindow/zorvanwindow.h"
#include "settings/environmentpropertyvalue.h"

#include <QVBoxLayout>

VariableWindow::VariableWindow(QWidget *parent, const char *name) : DisplayWindow(parent, name) {}

VariableWindow::~VariableWindow() = default;

void VariableWindow::setView(VariableView *view)
{
    m_view = view;
    m_exporter.setListView(view);
    mainLayout()->addWidget(view);
}

void VariableWindow::setColumnOptions(EnvironmentPropertyValue *address, EnvironmentPropertyValue *size,
                                      EnvironmentPropertyValue *type)
{
    // Drops the connections of the former options, so a replaced one no longer drives the view and
    // one passed again is not connected twice.
    for (EnvironmentPropertyValue *old : { m_addressOption, m_sizeOption, m_typeOption })
        if (old)
            disconnect(old, nullptr, m_view, nullptr);
    m_addressOption = address;
    m_sizeOption = size;
    m_typeOption = type;
    m_view->setColumnOptions(address, size, type);
    // With the view as context object, the connection ends when the view is deleted, so the lambda
    // cannot run on a dead view.
    if (address)
        connect(address, &EnvironmentPropertyValue::changed, m_view, [this] { m_view->updateAddressColumn(); });
    if (size)
        connect(size, &EnvironmentPropertyValue::changed, m_view, [this] { m_view->updateSizeColumn(); });
    if (type)
        connect(type, &EnvironmentPropertyValue::changed, m_view, [this] { m_view->updateTypeColumn(); });
}

void VariableWindow::setShowMemberFunctionsOption(EnvironmentPropertyValue *option)
{
    m_view->setShowMemberFunctionsOption(option);
    if (option)
        connect(option, &EnvironmentPropertyValue::changed, m_view, &VariableView::showMemberFunctionsChanged);
}

void VariableWindow::update()
{
    if (m_view && mainWindow && mainWindow->debuggerInterface())
        m_view->updateValues(mainWindow->selectedFrame());
}

void VariableWindow::reset()
{
    if (m_view && clearsOnReset())
        m_view->clear();
}

QStringList VariableWindow::lines()
{
    return m_exporter.lines();
}

void VariableWindow::exportAsText()
{
    // A view without rows exports nothing.
    if (m_view && m_view->firstChild())
        m_exporter.exportToText(tr("Variables"));
}

void VariableWindow::copyToClipboard()
{
    if (m_view && m_view->firstChild())
        m_exporter.copyToClipboard();
}
