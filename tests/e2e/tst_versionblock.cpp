// The built executable carries its version block in its own ELF section.
#include "executableinfo.h"

#include <cstring>
#include <QTest>

class TestVersionBlock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtExecutableCarriesItsVersion()
    {
        const std::optional<VersionBlock> block =
            ExecutableInfo::versionBlock(QStringLiteral(PARVANE_EXECUTABLE));
        QVERIFY(block);
        QCOMPARE(block->fileVersionMS, (1u << 16) | 21u);
        // Likewise 2 and 1, the last two parts of that string.
        QCOMPARE(block->fileVersionLS, (2u << 16) | 1u);
        // 1 in the high half and 0 below it, the 1.0 of the product string 1.0.0.0.
        QCOMPARE(block->productVersionMS, 1u << 16);
        QCOMPARE(block->productVersionLS, 0u);
        QCOMPARE(QByteArray(block->companyName), QByteArray("Tavrik"));
        // Decoded as UTF-8, so the é compares as one character.
        QCOMPARE(QString::fromUtf8(block->fileDescription),
                 QStringLiteral("Extraction d'adresses électroniques"));
        QCOMPARE(QByteArray(block->fileVersion), QByteArray("1.21.2.1"));
        QCOMPARE(QByteArray(block->productVersion), QByteArray("1.0.0.0"));
    }
};

QTEST_GUILESS_MAIN(TestVersionBlock)
#include "tst_versionblock.moc"
