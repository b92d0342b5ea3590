/*
 * Sets the process's default locale to Chinese (China) and installs Qt's own Chinese translation,
 * so standard dialog buttons read in Chinese.
 */
#include "launcher/uChineseTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <utility>

namespace quillet::launcher
{

void useChineseLocale()
{
    static bool done = false;
    // std::exchange sets the flag and returns its old value, so later calls do nothing.
    if (std::exchange(done, true))
        return;
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QStringLiteral("qtbase_zh_CN"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace quillet::launcher
