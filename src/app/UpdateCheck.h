#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The update check and the component list: the texts the program asks its
// web site for, and the rules by which their replies count.

// The program's own release number; a larger one is a newer version.
constexpr int ProgramReleaseNumber = 1;
// The largest reply the check reads (a version or what's-new file is small).
constexpr qint64 UpdateReplyLimit = 1024 * 1024;
// How long one request of the check may take, in milliseconds.
constexpr int UpdateRequestTimeoutMs = 15000;
// The user agent of the check's requests.
QByteArray UpdateUserAgent(); // "JEDI-VCL"

// home page + "/" + title + "_Version.txt" (one "/" between them).
QString VersionFileUrl(const QString &homePage, const QString &title);
// home page + "/" + title + "_Whatsnew.txt".
QString WhatsNewFileUrl(const QString &homePage, const QString &title);

// Whether a home page names a host the check may ask: not empty and not a
// name reserved for examples and tests (example.com/.net/.org and their
// subdomains, the .example, .invalid and .test domains). A
// branding with a placeholder host gets no update check at start-up.
bool NamesRealUpdateHost(const QString &homePage);

// The lines of a reply as a list of text lines reads them: CR LF, LF or CR
// end a line, and a final line end adds no empty line.
QStringList ReplyLines(const QByteArray &reply);

// The start-up check: a non-empty reply of exactly one line of digits only.
std::optional<int> StartupVersionNumber(const QByteArray &reply);
// The window: a non-empty reply of exactly one line that converts to an
// integer (blanks around it allowed).
std::optional<int> WindowVersionNumber(const QByteArray &reply);

// "components.txt": one component a line, name and version separated by "|"
// (a field in double quotes may hold "|"); lines that do not split into
// exactly two fields are skipped.
QVector<QPair<QString, QString>> ParseComponentLines(const QString &text);
