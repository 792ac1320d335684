// Prints what loading libmediainfo answers (nothing when it loads), so that a
// test can run it against a library that lacks the entry points.
#include "intake/MediaInfoLibrary.h"

#include <cstdio>

int main()
{
    const QString answer = LoadMediaInfoLibrary();
    std::fputs(answer.toUtf8().constData(), stdout);
    return answer.isEmpty() ? 0 : 1;
}
