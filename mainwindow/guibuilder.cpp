#include "mainwindow/guibuilder.h"

GUIBuilder *guiBuilder = nullptr;

GUIBuilder::GUIBuilder(QObject *parent)
    : QObject(parent)
{
    if (!guiBuilder)
        guiBuilder = this;
}

GUIBuilder::~GUIBuilder()
{
    if (guiBuilder == this)
        guiBuilder = nullptr;
}

QString GUIBuilder::lookupText(const QString &key)
{
    if (!guiBuilder)
        return {};
    const auto it = guiBuilder->m_textTable.constFind(key);
    return it == guiBuilder->m_textTable.cend() ? QString() : it.value();
}
