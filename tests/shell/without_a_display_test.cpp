// The built client started where no display can be reached.
#include "common/TestEnv.h"
#include "common/WithoutADisplay.h"

#include <QCoreApplication>
#include <QDir>

namespace
{

class ClientWithoutADisplay : public quillet::test::QuilletTest
{
};

} // namespace

TEST_F(ClientWithoutADisplay, SaysInOneLineThatItNeedsADesktopSessionAndEndsWithCodeOne)
{
    quillet::test::expectEachEndsForWantOfADisplay(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../shell/QuilletClient"),
        "QuilletClient", "（xvfb-run -a 只用于检查它能否启动）", env().root() + "/runtime");
}
