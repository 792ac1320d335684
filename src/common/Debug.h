#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcDebugMessage)

// The application title from the branding file; empty until start-up sets it.
QString ApplicationTitle();
void SetApplicationTitle(const QString &title);

// Writes "[" + title + "]: " + text as one line on stderr (category
// "sonicmill.debug", so QT_LOGGING_RULES can silence it).
void DebugMessage(const QString &text);
