// The default extension rule of Save As.
#include "documents/save_as_rule.h"

QString with_default_extension(const QString &path)
{
    int cut = path.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    cut = qMax(cut, path.lastIndexOf(QLatin1Char('\\')));
#endif
    int first = cut + 1;
    // Leading dots mark a hidden name; they are not an extension.
    while (first < path.size() && path.at(first) == QLatin1Char('.'))
        ++first;
    if (path.indexOf(QLatin1Char('.'), first) < 0)
        return path + QStringLiteral(".txt");
    return path;
}
