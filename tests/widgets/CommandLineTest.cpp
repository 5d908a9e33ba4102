#include "app/CommandLine.h"
#include "app/LedgerPlace.h"
#include "Files.h"
#include "JetWriter.h"
#include "Ledger.h"
#include "bench/LedgerGenerator.h"
#include "store/Connection.h"
#include "store/Statement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

namespace {

// The batches run in a folder of their own with a demo ledger in AnaData.
class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
        Connection connection;
        connection.createNew(kDatabasePath);
        generateLedger(connection, {12, 200, QDate(2026, 5, 31), 7});
    }
    void TearDown() override { QDir::setCurrent(previous); }

    static int run(const QString& line) { return runCommandLine(line.split(QLatin1Char(' '), Qt::SkipEmptyParts)); }
    static QList<QStringList> csv(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QList<QStringList> lines;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            lines << line.split(QLatin1Char(';'));
        return lines;
    }
    // "1234,56" in kuruş; empty is nothing.
    static qint64 kurus(const QString& text)
    {
        if (text.isEmpty()) return 0;
        const QStringList parts = text.split(QLatin1Char(','));
        const qint64 whole = parts[0].toLongLong();
        const qint64 cents = parts.value(1).toLongLong();
        return whole * 100 + (text.startsWith(QLatin1Char('-')) ? -cents : cents);
    }

    QTemporaryDir folder;
    QString previous;
};

TEST_F(CommandLineTest, WrongArgumentsAreRefusedWithStatusTwoAndNothingWritten)
{
    const struct {
        const char* line;
        int status;
    } cases[] = {
        {"statement --from 01.03.2026 --to 31.03.2026", 2},                       // neither --pdf nor --csv
        {"statement --from 31.11.2026 --to 31.12.2026 --csv out.csv", 2},         // no such day
        {"statement --from 01.03.2026 --csv out.csv", 2},                         // no end
        {"statement --from 01.04.2026 --to 01.03.2026 --csv out.csv", 2},         // backwards
        {"statement --from 01.03.2026 --to 31.03.2026 --code YOK --csv out.csv", 2},
        {"statement --from 01.03.2026 --to 31.03.2026 --csv out.csv --pdf out.pdf", 2},
        {"report --from 01.03.2026 --to 31.03.2026", 2},
        {"raporla --from 01.03.2026", 2},
        {"report --from 01.03.2026 --to 31.03.2026 --csv", 2},
        {"report --from 01.04.2026 --to 01.03.2026 --csv out.csv", 2},             // backwards
        {"report --from 01.03.2026 --to 31.03.2026 --code K1 --csv out.csv", 2},   // unused options
        {"report --from 01.03.2026 --to 31.03.2026 --pdf out.pdf", 2},
        {"report --from 01.03.2026 --to 31.03.2026 --csv out.csv --a5", 2},
        {"report --from 01.03.-2026 --to 31.03.2026 --csv out.csv", 2},           // years outside 1900-9999
        {"report --from 01.03.1899 --to 31.03.2026 --csv out.csv", 2},
        {"report --from 01.03.2026 --to 31.03.2026 --csv out.csv --to 01.04.2026", 2},  // given twice
        {"statement --from 01.03.2026 --to 31.03.2026 --csv out.csv --a5", 2},
        {"hakedis --from 01.03.2026 --to 31.03.2026 --csv out.csv --pdf out.pdf", 2},
        {"hakedis --from 01.03.2026 --to 31.03.2026 --csv out.csv --a5 --kaydet", 2},
        {"hakedis --from 01.03.2026 --to 31.03.2026 --code YOK --csv out.csv --kaydet", 2},
        {"odeme-listesi --from 01.03.2026 --to 31.03.2026", 2},
        {"odeme-listesi --from 01.03.2026 --to 31.03.2026 --csv out.csv --kaydet", 2},
        {"--help", 0},
        {"statement --help", 0},
        {"hakedis --from 01.03.2026 -h", 0},
    };
    for (const auto& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(QString::fromLatin1(c.line)), c.status) << c.line;
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.status == 2) EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.line << ": " << said;
        EXPECT_FALSE(QFile::exists(QStringLiteral("out.csv")) || QFile::exists(QStringLiteral("out.pdf"))) << c.line;
    }
    // Elsewhere, no ledger: refused by the start's own checks, nothing made.
    QTemporaryDir empty;
    QDir::setCurrent(empty.path());
    EXPECT_EQ(run(QStringLiteral("report --from 01.03.2026 --to 31.03.2026 --csv out.csv")), 1);
    EXPECT_TRUE(QDir(empty.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// What a producer does with a calculator: the balance brought forward, plus
// and minus each row, is the next balance to the kuruş; the last one is his
// exact balance rounded once; the totals printed are the sums of the rows;
// the report's line says the same for the period.
TEST_F(CommandLineTest, EveryStatementAddsUpToTheExactBalanceAndAgreesWithTheReport)
{
    ASSERT_EQ(run(QStringLiteral("statement --from 01.03.2026 --to 31.05.2026 --csv st.csv")), 0);
    ASSERT_EQ(run(QStringLiteral("report --from 01.03.2026 --to 31.05.2026 --csv rp.csv")), 0);
    const QList<QStringList> rows = csv(QStringLiteral("st.csv"));
    ASSERT_GT(rows.size(), 1000);
    const int borc = static_cast<int>(rows[0].indexOf(QStringLiteral("Borcumuz")));
    const int alacak = static_cast<int>(rows[0].indexOf(QStringLiteral("Alacağımız")));
    const int bakiye = static_cast<int>(rows[0].indexOf(QStringLiteral("Bakiye")));
    const int aciklama = static_cast<int>(rows[0].indexOf(QStringLiteral("Açıklama")));

    struct Producer {
        qint64 opening = 0, balance = 0, borc = 0, alacak = 0;
    };
    std::map<QString, Producer> producers;
    for (int i = 1; i < rows.size(); ++i) {
        const QStringList& r = rows[i];
        Producer& p = producers[r[0]];
        if (r[aciklama] == QStringLiteral("Devreden Bakiye")) {
            p.opening = p.balance = kurus(r[bakiye]);
            continue;
        }
        p.borc += kurus(r[borc]);
        p.alacak += kurus(r[alacak]);
        p.balance += kurus(r[borc]) - kurus(r[alacak]);
        ASSERT_EQ(p.balance, kurus(r[bakiye])) << "line " << i + 1;
    }
    ASSERT_EQ(producers.size(), 12u);

    // The exact balance, worked out apart: every stored amount as the decimal
    // it shows to six places, added as whole numbers, rounded once.
    Connection connection;
    connection.open(kDatabasePath);
    Statement exact(connection, QStringLiteral("SELECT Kodu, Gelir_Toplam_Tutar, Gider_Tutari FROM SutGirisi "
                                               "WHERE Tarih <= '2026-05-31'"));
    std::map<QString, qint64> micro;
    const auto units = [](double v) { return QString::number(v, 'f', 6).remove(QLatin1Char('.')).toLongLong(); };
    while (exact.step())
        micro[exact.column(0).toString()] += units(exact.column(1).toDouble()) - units(exact.column(2).toDouble());
    for (const auto& [code, value] : micro) {
        const qint64 rounded = (value < 0 ? -1 : 1) * ((std::abs(value) + 5000) / 10000);
        EXPECT_EQ(producers[code].balance, rounded) << code.toStdString();
    }

    const QList<QStringList> report = csv(QStringLiteral("rp.csv"));
    ASSERT_EQ(report.size(), 13);
    for (int i = 1; i < report.size(); ++i) {
        const Producer& p = producers[report[i][0]];
        // The report rounds the period's sum once; the statement rounds the
        // balance before it and after it once each.
        EXPECT_LE(std::abs(kurus(report[i][4]) - (p.balance - p.opening)), 1) << report[i][0].toStdString();
    }

    // The PDF's totals are the sums of its rows.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) return;
    ASSERT_EQ(run(QStringLiteral("statement --from 01.03.2026 --to 31.05.2026 --pdf st.pdf")), 0);
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("st.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(reader.waitForFinished(60000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    const QRegularExpression totals(QStringLiteral("^\\s*Toplam\\s+\\S+\\s+\\S+\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s*$"),
                                    QRegularExpression::MultilineOption);
    const QRegularExpression footer(QStringLiteral("^(\\S+) - .*Sayfa (\\d+)/(\\d+)\\s*$"), QRegularExpression::MultilineOption);
    int seen = 0;
    for (const QString& page : text.split(QLatin1Char('\f'))) {
        const QRegularExpressionMatch total = totals.match(page);
        if (!total.hasMatch()) continue;
        const Producer& p = producers[footer.match(page).captured(1)];
        const auto printed = [&](int n) { return kurus(total.captured(n).remove(QLatin1Char('.'))); };
        EXPECT_EQ(printed(1), p.borc);
        EXPECT_EQ(printed(2), p.alacak);
        EXPECT_EQ(printed(3), p.balance);
        ++seen;
    }
    EXPECT_EQ(seen, 12);
}

}  // namespace

namespace {

// What the program writes is its user's alone, whatever the umask; a file
// that was already there keeps its mode.
// A stored figure no sum can hold stops every list over it, naming its row,
// instead of printing a wrong total.
TEST_F(CommandLineTest, AFigureBeyondWhatASumHoldsStopsEveryListNamingItsRow)
{
    {
        Connection connection;
        connection.open(kDatabasePath);
        addPaymentRow(connection, QDate(2026, 5, 12), QStringLiteral("K1"), QStringLiteral("Ali"), {}, 1e12);
    }
    for (const char* line : {"statement --from 01.05.2026 --to 31.05.2026 --csv out.csv",
                             "report --from 01.05.2026 --to 31.05.2026 --xlsx out.xlsx",
                             "hakedis --from 01.05.2026 --to 31.05.2026 --csv out.csv"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(QString::fromLatin1(line)), 1) << line;
        const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
        EXPECT_TRUE(said.contains(QStringLiteral("K1, 12.05.2026, 1.000.000.000.000,00"))) << line << ": " << said.toStdString();
        EXPECT_FALSE(QFile::exists(QStringLiteral("out.csv")) || QFile::exists(QStringLiteral("out.xlsx"))) << line;
    }
}

TEST_F(CommandLineTest, FilesItWritesAreReadableByTheUserAlone)
{
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../kovanta");
    if (!QFile::exists(program)) GTEST_SKIP() << "the program is not built beside the tests";
    QFile kept(QStringLiteral("kept.csv"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();
    kept.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    for (const char* file : {"new.csv", "new.pdf", "kept.csv"}) {
        const QString name = QString::fromLatin1(file);
        const QString option = name.endsWith(QStringLiteral(".pdf")) ? QStringLiteral("--pdf") : QStringLiteral("--csv");
        const int status = QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"),
            QStringLiteral("umask 022; exec \"%1\" statement --from 01.05.2026 --to 31.05.2026 %2 %3").arg(program, option, name)});
        ASSERT_EQ(status, 0) << file;
        const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
        EXPECT_EQ(bool(QFile(name).permissions() & others), name == QStringLiteral("kept.csv")) << file;
    }
}

}  // namespace

namespace {

// A statement or a list is put in place only whole: a link at the target is
// replaced and what it points to left alone; a write that fails (a full disk)
// says so with status 1 and leaves the file that was there.
TEST_F(CommandLineTest, AFileIsWrittenWholeBesideItsNameOrNotAtAll)
{
    const QString line = QStringLiteral("statement --from 01.05.2026 --to 31.05.2026 --code %1 %2 %3");
    ASSERT_EQ(run(line.arg(QStringLiteral("1001"), QStringLiteral("--pdf"), QStringLiteral("good.pdf"))), 0);
    const QByteArray whole = fileBytes(QStringLiteral("good.pdf"));
    ASSERT_TRUE(whole.trimmed().endsWith("%%EOF"));
    ASSERT_TRUE(plantFile(QStringLiteral("baskasinin.txt")));

    struct Case {
        const char* option;
        const char* target;
        bool link;  // a link planted at the target
        bool full;  // the disk takes 1 KiB more
        int status;
    };
    const Case cases[] = {
        {"--pdf", "link.pdf", true, false, 0},
        {"--csv", "link.csv", true, false, 0},
        {"--pdf", "good.pdf", false, true, 1},
        {"--csv", "good.pdf", false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.target);
        const QString target = QString::fromLatin1(c.target);
        if (c.link) ASSERT_TRUE(QFile::link(QStringLiteral("baskasinin.txt"), target));
        std::optional<FileSizeLimit> disk;
        if (c.full) disk.emplace(1024);
        testing::internal::CaptureStderr();
        const int status = run(line.arg(QStringLiteral("1002"), QString::fromLatin1(c.option), target));
        const QString said = QString::fromStdString(testing::internal::GetCapturedStderr());
        disk.reset();
        EXPECT_EQ(status, c.status) << said.toStdString();
        if (c.status == 1) EXPECT_TRUE(said.startsWith(QStringLiteral("Dosya yazılamadı: ") + target)) << said.toStdString();
        EXPECT_EQ(fileBytes(QStringLiteral("baskasinin.txt")), QByteArray("dokunma"));
        EXPECT_FALSE(QFileInfo(target).isSymLink());
        if (c.full) EXPECT_EQ(fileBytes(QStringLiteral("good.pdf")), whole);
        EXPECT_TRUE(QDir().entryList({QStringLiteral("*.yeni")}, QDir::Files | QDir::Hidden).isEmpty());
    }
}

// The folder's choice of server is read only from the user's own file:
// another's, one others may write, or a link opens nothing, and says which
// file and why.
TEST_F(CommandLineTest, AFoldersServerIsTakenOnlyFromTheUsersOwnSettings)
{
    const QByteArray planted("[Defter]\nSunucu=host=/yok/soket hostaddr=127.0.0.1 dbname=kovanta\n");
    const QString ini = serverSettingsPath();
    ASSERT_TRUE(plantFile(QStringLiteral("baska.ini"), planted));
    struct Case {
        const char* name;
        std::function<bool()> plant;
        const char* why;
    };
    const auto modeOf = [&](mode_t mode) {
        return [&, mode] { return plantFile(ini, planted) && ::chmod(QFile::encodeName(ini).constData(), mode) == 0; };
    };
    const std::vector<Case> cases = {
        {"a link to a file", [&] { return QFile::link(QFileInfo(QStringLiteral("baska.ini")).absoluteFilePath(), ini); }, "bağlantı"},
        {"a link to nowhere", [&] { return QFile::link(QStringLiteral("/yok/Kovanta.ini"), ini); }, "bağlantı"},
        {"writable by others", modeOf(0666), "başka kullanıcılar da yazabiliyor (izinleri 0666)"},
        {"writable by the group", modeOf(0620), "başka kullanıcılar da yazabiliyor (izinleri 0620)"},
        {"another user's", [&] {
             if (::geteuid() != 0) return false;
             return plantFile(ini, planted) && ::chmod(QFile::encodeName(ini).constData(), 0600) == 0 &&
                    ::chown(QFile::encodeName(ini).constData(), 65534, 65534) == 0;
         }, "bu kullanıcının değil (sahibi kullanıcı no 65534)"},
        {"a folder", [&] { return QDir().mkpath(ini); }, "sıradan bir dosya değil"},
        {"a pipe", [&] { return ::mkfifo(QFile::encodeName(ini).constData(), 0600) == 0; }, "sıradan bir dosya değil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(ini);
        QDir().rmdir(ini);
        if (!c.plant()) {
            if (std::string(c.name) == "another user's") {
                std::printf("another user's: skipped, not root\n");
                continue;
            }
            FAIL() << "could not plant";
        }
        std::string refused;
        try {
            const QString server = savedServer();
            ADD_FAILURE() << "taken: " << server.toStdString();
        } catch (const std::runtime_error& error) {
            refused = error.what();
        }
        EXPECT_NE(refused.find(ini.toStdString() + " okunmadı"), std::string::npos) << refused;
        EXPECT_NE(refused.find(c.why), std::string::npos) << refused;
        // No ledger is opened instead, neither the planted server nor the file.
        testing::internal::CaptureStderr();
        const int status = run(QStringLiteral("report --from 01.01.2026 --to 31.01.2026 --csv rapor.csv"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1);
        EXPECT_NE(said.find(c.why), std::string::npos) << said;
        EXPECT_FALSE(QFile::exists(QStringLiteral("rapor.csv")));
    }
    // The same text in the user's own file, mode 0600, is the folder's choice.
    QFile::remove(ini);
    QDir().rmdir(ini);
    ASSERT_TRUE(plantFile(ini, planted));
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0600), 0);
    const QString chosen = savedServer();
    EXPECT_EQ(chosen, QStringLiteral("host=/yok/soket hostaddr=127.0.0.1 dbname=kovanta"));
    // Put there by someone else, it is shown before it is ever reached.
    const QString question = firstConnectionQuestion(chosen);
    for (const char* shown : {"/yok/soket", "127.0.0.1", "kovanta"}) EXPECT_TRUE(question.contains(QLatin1String(shown))) << shown;
    for (const bool known : {false, true}) {
        if (known) rememberServerHere(chosen);
        EXPECT_EQ(serverKnownHere(chosen), known);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(QStringLiteral("report --from 01.01.2026 --to 31.01.2026 --csv rapor.csv")), 1);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("connection to server") != std::string::npos, known) << said;
    }
}

// The choice is written as a new file of mode 0600 put in the place of
// whatever stood at the name, a link too; nothing is written through a link.
TEST_F(CommandLineTest, AFoldersServerIsWrittenAsANewFileOfTheUsersAlone)
{
    const QString ini = serverSettingsPath();
    ASSERT_TRUE(plantFile(QStringLiteral("disarida.txt"), "dokunma"));
    const mode_t before = ::umask(0);
    struct Case {
        const char* name;
        std::function<bool()> plant;
    };
    const std::vector<Case> cases = {
        {"nothing there", [] { return true; }},
        {"a link to a file outside", [&] { return QFile::link(QFileInfo(QStringLiteral("disarida.txt")).absoluteFilePath(), ini); }},
        {"a link to nowhere", [&] { return QFile::link(QFileInfo(QStringLiteral("yok.txt")).absoluteFilePath(), ini); }},
        {"an old file open to all", [&] { return plantFile(ini, "[Defter]\nSunucu=service=eski\n") && ::chmod(QFile::encodeName(ini).constData(), 0666) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(ini);
        ASSERT_TRUE(c.plant());
        EXPECT_TRUE(saveServer(QStringLiteral(" host=sunucu dbname=kovanta user=masa1, ; \"x\" ")));
        struct stat written {};
        ASSERT_EQ(::lstat(QFile::encodeName(ini).constData(), &written), 0);
        EXPECT_TRUE(S_ISREG(written.st_mode));
        EXPECT_EQ(written.st_mode & 07777, 0600u);
        EXPECT_EQ(written.st_uid, ::geteuid());
        EXPECT_EQ(savedServer(), QStringLiteral("host=sunucu dbname=kovanta user=masa1, ; \"x\""));
        EXPECT_EQ(fileBytes(QStringLiteral("disarida.txt")), QByteArray("dokunma"));
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("yok.txt")));
        EXPECT_EQ(QDir(QFileInfo(ini).absolutePath()).entryList({QStringLiteral("*.yeni")}, QDir::Files | QDir::Hidden), QStringList());
        EXPECT_TRUE(saveServer(QString()));
        EXPECT_EQ(savedServer(), QString());
    }
    ::umask(before);
}

// A password is never kept, in whichever form the text holds it.
TEST_F(CommandLineTest, AConnectionTextHoldingAPasswordIsNotKept)
{
    struct Case {
        const char* text;
        bool password;
    };
    const Case cases[] = {
        {"host=sunucu dbname=kovanta user=masa1 password=gizli", true},
        {"host=sunucu password = 'gizli kelime'", true},
        {"password=gizli", true},
        {"postgresql://masa1:gizli@sunucu/kovanta", true},
        {"postgresql:///kovanta?host=/run/postgresql&password=gizli", true},
        {"postgres://sunucu/kovanta?user=masa1&password=gizli", true},
        {"postgresql://sunucu/kovanta?pass%77ord=gizli", true},
        {"postgresql://masa1:gizli@/kovanta?host=/run/postgresql", true},
        {"host=sunucu options='-c password=gizli'", true},
        {"postgresql://sunucu/kovanta?options=-c%20password%3Dgizli", true},
        {"host=sunucu PASSWORD=gizli", true},
        {"service=kovanta", false},
        {"host=sunucu dbname=kovanta user=masa1", false},
        {"postgresql://masa1@sunucu/kovanta", false},
        {"host=sunucu passfile=/home/masa1/.pgpass", false},
        {"host=sunucu options='-c statement_timeout=5000'", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        QFile::remove(serverSettingsPath());
        EXPECT_EQ(holdsPassword(text), c.password);
        EXPECT_EQ(saveServer(text), !c.password);
        EXPECT_EQ(QFileInfo::exists(serverSettingsPath()), !c.password);
        if (c.password) EXPECT_EQ(savedServer(), QString());
    }
}

// A copy that is not a ledger's is refused as a wrong argument, before any
// server is reached; a name like an option is still the copy's.
TEST_F(CommandLineTest, ACopyThatIsNotALedgersIsRefusedWithStatusTwo)
{
    if (!QFileInfo(QStringLiteral("/usr/lib/postgresql/15/bin/pg_restore")).isExecutable() &&
        QStandardPaths::findExecutable(QStringLiteral("pg_restore")).isEmpty())
        GTEST_SKIP() << "no pg_restore here";
    ASSERT_TRUE(plantFile(QStringLiteral("-d.dump"), "PGDMP bu bir yedek değil"));
    ASSERT_TRUE(plantFile(QStringLiteral("bos.dump"), QByteArray()));
    for (const char* copy : {"-d.dump", "./-d.dump", "bos.dump"}) {
        SCOPED_TRACE(copy);
        testing::internal::CaptureStderr();
        const int status = run(QStringLiteral("geri-yukle --sunucu host=/yok/soket %1").arg(QString::fromLatin1(copy)));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 2) << said;
        EXPECT_NE(said.find("Sunucu yedeği okunamadı"), std::string::npos) << said;
    }
}

}  // namespace

// "kovanta aktar": into a new ledger, never into one holding rows; a file
// that is not the old program's is refused as a wrong argument.
TEST_F(CommandLineTest, AnOldFileIsTakenOverOnlyIntoALedgerWithoutRows)
{
    const std::vector<jetfile::Table> old = {
        jetfile::ledgerTable("Cariler", {jetfile::ledgerRow("Cariler", {{"CID", 3}, {"Kodu", "7"}})}),
        jetfile::ledgerTable("SutGirisi", {}), jetfile::ledgerTable("Fabrika", {}), jetfile::ledgerTable("Fabrika_Cari", {})};
    jetfile::writeJetFile("eski.mdb", old);
    jetfile::writeJetFile("jet3.mdb", old, {{}, true});
    const struct {
        const char* line;
        bool removeLedger;
        int status;
        bool ledgerAfter;
    } runs[] = {
        {"aktar eski.mdb", false, 1, true},  // the ledger holds rows
        {"aktar jet3.mdb", true, 2, false},
        {"aktar", true, 2, false},
        {"aktar eski.mdb", true, 0, true},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.line);
        if (r.removeLedger) QFile::remove(kDatabasePath);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(QString::fromLatin1(r.line)), r.status);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(QFile::exists(kDatabasePath), r.ledgerAfter);
    }
    Connection taken;
    taken.open(kDatabasePath);
    Statement account(taken, QStringLiteral("SELECT CID FROM Cariler"));
    ASSERT_TRUE(account.step());
    EXPECT_EQ(account.columnInteger(0), 3);
}
