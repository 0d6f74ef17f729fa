// Writes a deterministic test corpus for the load and extraction benchmarks, lines ended by CR LF.
// Two kinds:
// - lines (the default): lines drawn one by one from contacts exported as CSV (quoted fields
//   holding commas and blanks), mail headers with names and angle brackets, and French prose;
// - mixed: what a mailbox export and an address book give together: whole messages (routing
//   and identity headers, a body of French prose wrapped at some seventy columns, blank lines, a
//   signature) and blocks of CSV rows with a header row. Shorter lines, most without an address.
//
//   bench_make_corpus OUTPUT [--size-mb N] [--encoding windows-1252|utf-8] [--mode lines|mixed]
//
// windows-1252 writes no byte-order mark; utf-8 writes EF BB BF first. The same seed, size and
// mode always give the same bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <random>

namespace {

const char *const kFirstNames[] = {"Jean", "Marie",  "Éric", "Hélène", "François", "Zoé", "Jérôme",   "Anaïs",
                                   "Loïc", "Cécile", "Noël", "Gaëlle", "Benoît",   "Léa", "Stéphane", "Inès"};
const char *const kLastNames[] = {"Dupont",    "Lefèvre", "Martin",   "Bérenger", "Moreau",
                                  "Dubœuf",    "Girard",  "Lemaître", "Faure",    "Rousseau",
                                  "Chevalier", "Perrin",  "Mercier",  "Blanc"};
const char *const kDomains[] = {"exemple.fr", "societe.com", "mairie-lyon.fr", "univ-paris.fr",
                                "orange.fr",  "laposte.net", "free.fr",        "entreprise.eu"};
const char *const kCities[] = {"Paris", "Lyon", "Montréal", "Orléans", "Besançon", "Nîmes", "Saint-Étienne"};
const char *const kWords[] = {
    "nous",     "avons",    "bien",    "reçu", "votre", "demande", "concernant", "l'été",
    "prochain", "veuillez", "écrire",  "à",    "pour",  "plus",    "de",         "détails",
    "réunion",  "équipe",   "œuvre",   "coût", "déjà",  "très",    "où",         "garçon",
    "fenêtre",  "29 €",     "l’hôtel", "s’il", "vous",  "plaît",   "merci",      "cordialement"};

// Each call draws exactly one number from the generator, so every further draw shifts what
// follows. `random() % N` gives an index from 0 to N-1.
template <typename T, std::size_t N> const char *pick(std::mt19937 &random, const T (&items)[N])
{
    return items[random() % N];
}

// Lowercases the UTF-8 text, then replaces each accented letter of `from` by the letter at the
// same index in `to`. Every occurrence is replaced, so "Hélène" becomes "helene".
QString lower(const char *text)
{
    QString s = QString::fromUtf8(text).toLower();
    // Addresses keep to ASCII, as most do.
    const QString from = QStringLiteral("éèêëàâäîïôöûüçœ"), to = QStringLiteral("eeeeaaaiioouucoe");
    for (qsizetype i = 0; i < from.size(); ++i)
        s.replace(from[i], to[i]);
    return s;
}

QString address(std::mt19937 &random)
{
    return lower(pick(random, kFirstNames)) + u'.' + lower(pick(random, kLastNames)) +
           QString::number(random() % 100) + u'@' + QString::fromUtf8(pick(random, kDomains));
}

QString fullName(std::mt19937 &random)
{
    return QString::fromUtf8(pick(random, kFirstNames)) + u' ' + QString::fromUtf8(pick(random, kLastNames));
}

// One contact row of five fields. The first field is "Last, First", quoted because it holds a
// comma and a blank. The street number runs from 1 to 200. The phone is "06" followed by 10000000
// + r % 89999999, which always has eight digits. The notes field doubles its inner quotes, as CSV
// escapes them.
QString csvLine(std::mt19937 &random)
{
    return QStringLiteral("\"%1, %2\",\"%3\",\"%4 rue de l'Église, %5\",06%6,\"note: \"\"client fidèle\"\"\"")
        .arg(QString::fromUtf8(pick(random, kLastNames)), QString::fromUtf8(pick(random, kFirstNames)),
             address(random), QString::number(random() % 200 + 1), QString::fromUtf8(pick(random, kCities)),
             QString::number(10000000 + random() % 89999999));
}

// Five kinds, picked evenly. The From, To and Cc kinds carry one or two addresses, with or without
// a display name and angle brackets; Subject and Date carry none.
QString headerLine(std::mt19937 &random)
{
    switch (random() % 5) {
    case 0:
        return QStringLiteral("From: \"%1\" <%2>").arg(fullName(random), address(random));
    case 1:
        return QStringLiteral("To: %1 <%2>, %3").arg(fullName(random), address(random), address(random));
    case 2:
        return QStringLiteral("Cc: %1;%2").arg(address(random), address(random));
    case 3:
        return QStringLiteral("Subject: Réunion de l'équipe du %1 à %2")
            .arg(random() % 28 + 1)
            .arg(pick(random, kCities));
    default:
        return QStringLiteral("Date: Mon, %1 Jun 2024 10:%2:00 +0200")
            .arg(random() % 28 + 1)
            .arg(random() % 60);
    }
}

// Draws 4 to 17 words, with a comma after about one word in nine. One line in three then ends with
// two addresses, the second in parentheses and followed by a full stop; the others end with a
// plain full stop.
QString proseLine(std::mt19937 &random)
{
    QString line;
    const int words = int(random() % 14) + 4;
    for (int i = 0; i < words; ++i) {
        if (i)
            line += u' ';
        line += QString::fromUtf8(pick(random, kWords));
        if (random() % 9 == 0)
            line += u',';
    }
    if (random() % 3 == 0)
        line += QStringLiteral(" : écrivez à %1 ou à (%2).").arg(address(random), address(random));
    else
        line += u'.';
    return line;
}

// A body of prose wrapped at about seventy columns, now and then with an address.
void appendWrapped(QString &block, std::mt19937 &random, int lines)
{
    // Words are added until the line reaches at least 52 characters, so the last word can carry it
    // past that. One line in three then gets an address appended.
    for (int i = 0; i < lines; ++i) {
        QString line;
        while (line.size() < 52) {
            if (!line.isEmpty())
                line += u' ';
            line += QString::fromUtf8(pick(random, kWords));
            if (random() % 11 == 0)
                line += u',';
        }
        if (random() % 3 == 0)
            line += QStringLiteral(" %1").arg(address(random));
        block += line + QStringLiteral("\r\n");
    }
}

QString domainOf(std::mt19937 &random)
{
    return QString::fromUtf8(pick(random, kDomains));
}

QString messageId(std::mt19937 &random)
{
    return QStringLiteral("<%1.%2@%3>")
        .arg(random(), 8, 16, QLatin1Char('0'))
        .arg(random() % 100000)
        .arg(domainOf(random));
}

// A list of recipients, folded onto continuation lines as mail software writes long headers.
QString recipients(std::mt19937 &random, int count)
{
    // From the second recipient on, the separator alternates. After an odd index it folds onto a
    // new line that starts with a tab; otherwise it stays on the line. For four recipients: "a,"
    // then "\tb, c," then "\td". Two in three recipients are bare addresses; the others are "Name
    // <address>".
    QString list;
    for (int i = 0; i < count; ++i) {
        if (i)
            list += i % 2 ? QStringLiteral(",\r\n\t") : QStringLiteral(", ");
        list +=
            random() % 3 ? address(random) : QStringLiteral("%1 <%2>").arg(fullName(random), address(random));
    }
    return list;
}

// One message as a mailbox export holds it.
void appendMessage(QString &block, std::mt19937 &random)
{
    // The domain, minute and day are each drawn once. This keeps the first Received line, the Date
    // header and the quoted reply line in agreement.
    const QString domain = domainOf(random);
    const unsigned minute = random() % 60, day = random() % 28 + 1;
    block += QStringLiteral("Return-Path: <%1>\r\n").arg(address(random));
    // `arg` fills every occurrence of the lowest placeholder, so both "mx%1.%2" spots get the same
    // host. The IP address lies in 10.x.x.x.
    block += QStringLiteral("Received: from mx%1.%2 (mx%1.%2 [10.%3.%4.%5])\r\n")
                 .arg(random() % 9)
                 .arg(domain)
                 .arg(random() % 256)
                 .arg(random() % 256)
                 .arg(random() % 256);
    // A tab-led continuation of the Received header. The minute is padded to two digits here,
    // unlike in headerLine().
    block += QStringLiteral("\tby mail.%1 with ESMTPS id %2; Mon, %3 Jun 2024 10:%4:00 +0200\r\n")
                 .arg(domainOf(random))
                 .arg(random(), 8, 16, QLatin1Char('0'))
                 .arg(day)
                 .arg(minute, 2, 10, QLatin1Char('0'));
    block += QStringLiteral("Message-ID: %1\r\n").arg(messageId(random));
    // One draw decides three things: the In-Reply-To and References headers, the "Re: " in the
    // subject, and the attribution line before the signature.
    const bool reply = random() % 2;
    if (reply) {
        block += QStringLiteral("In-Reply-To: %1\r\n").arg(messageId(random));
        block += QStringLiteral("References: %1 %2\r\n").arg(messageId(random), messageId(random));
    }
    block += QStringLiteral("Date: Mon, %1 Jun 2024 10:%2:00 +0200\r\n")
                 .arg(day)
                 .arg(minute, 2, 10, QLatin1Char('0'));
    block += QStringLiteral("From: \"%1\" <%2>\r\n").arg(fullName(random), address(random));
    // To gets 1 to 6 recipients. Cc appears in two messages in three, whenever `random() % 3` is
    // not zero.
    block += QStringLiteral("To: %1\r\n").arg(recipients(random, int(random() % 6) + 1));
    if (random() % 3)
        block += QStringLiteral("Cc: %1\r\n").arg(recipients(random, int(random() % 6) + 1));
    block += QStringLiteral("Subject: %1Réunion de l'équipe du %2 à %3\r\n")
                 .arg(reply ? QStringLiteral("Re: ") : QString())
                 .arg(day)
                 .arg(pick(random, kCities));
    // The empty line after these headers ends the header section. The declared charset is the same
    // whichever encoding the file is written in.
    block += QStringLiteral("MIME-Version: 1.0\r\nContent-Type: text/plain; charset=windows-1252\r\n"
                            "Content-Transfer-Encoding: 8bit\r\n\r\n");
    appendWrapped(block, random, int(random() % 7) + 2);
    if (reply)
        block += QStringLiteral("\r\nLe %1 juin 2024 à 09:%2, %3 <%4> a écrit :\r\n")
                     .arg(day)
                     .arg(minute, 2, 10, QLatin1Char('0'))
                     .arg(fullName(random), address(random));
    // The "-- " line, with its trailing blank, opens the signature, which holds a name and a phone
    // number.
    block += QStringLiteral("\r\n-- \r\n%1\r\nTél. 06 %2\r\n")
                 .arg(fullName(random))
                 .arg(10000000 + random() % 89999999);
    // Three signatures in four end with a bare address. The final empty line separates this
    // message from the next block.
    if (random() % 4)
        block += address(random) + QStringLiteral("\r\n");
    block += QStringLiteral("\r\n");
}

// An address book exported as CSV: a header row, then the rows.
void appendCsv(QString &block, std::mt19937 &random)
{
    block += QStringLiteral("\"Nom, Prénom\",\"Courriel\",\"Adresse\",Téléphone,\"Notes\"\r\n");
    // Writes 10 to 49 rows. Each is either the quoted form from csvLine() or a bare form with five
    // unquoted fields and no notes.
    for (int i = int(random() % 40) + 10; i > 0; --i) {
        if (random() % 2)
            block += csvLine(random);
        else
            block += QStringLiteral("%1,%2,%3,06%4,%5")
                         .arg(QString::fromUtf8(pick(random, kLastNames)),
                              QString::fromUtf8(pick(random, kFirstNames)), address(random),
                              QString::number(10000000 + random() % 89999999),
                              QString::fromUtf8(pick(random, kCities)));
        block += QStringLiteral("\r\n");
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s OUTPUT [--size-mb N] [--encoding windows-1252|utf-8] [--mode lines|mixed]\n",
                     argv[0]);
        return 2;
    }
    const char *output = argv[1];
    // The defaults apply when an option is absent. Options are read in pairs from argv[2]; a last
    // name without a value and any unknown name are ignored.
    long long sizeMb = 256;
    QByteArray encoding = "windows-1252";
    QByteArray mode = "lines";
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size-mb") == 0)
            sizeMb = std::atoll(argv[i + 1]);
        else if (std::strcmp(argv[i], "--encoding") == 0)
            encoding = QByteArray(argv[i + 1]).toLower();
        else if (std::strcmp(argv[i], "--mode") == 0)
            mode = QByteArray(argv[i + 1]).toLower();
    }
    if (mode != "lines" && mode != "mixed") {
        std::fprintf(stderr, "unknown mode %s\n", mode.constData());
        return 2;
    }
    // Only "utf-8" or "utf8", in any case, selects UTF-8. Any other name falls back to
    // windows-1252.
    const bool utf8 = encoding == "utf-8" || encoding == "utf8";
    QFile file(QString::fromLocal8Bit(output));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", output);
        return 1;
    }
    // The byte-order mark is written by hand, ahead of the encoder, and is not counted in
    // `written`.
    if (utf8)
        file.write("\xEF\xBB\xBF");
    QStringEncoder encoder(utf8 ? "UTF-8" : "windows-1252");
    std::mt19937 random(1607);
    // The loop stops only after the whole block that reaches the target has been written. The file
    // therefore overshoots by up to one block and never ends in the middle of a line. With
    // `--size-mb 0` the loop does not run, and the file holds at most the mark.
    const long long target = sizeMb << 20;
    long long written = 0;
    QString block;
    while (written < target) {
        block.clear();
        if (mode == "mixed") {
            // 100 items per block: about six in ten are messages and four in ten are CSV blocks.
            for (int i = 0; i < 100; ++i) {
                if (random() % 10 < 6)
                    appendMessage(block, random);
                else
                    appendCsv(block, random);
            }
        } else {
            // 2000 lines per block, chosen from one draw: 0–3 gives a CSV row, 4–6 a header and
            // 7–9 prose.
            for (int i = 0; i < 2000; ++i) {
                const unsigned kind = random() % 10;
                block += kind < 4 ? csvLine(random) : kind < 7 ? headerLine(random) : proseLine(random);
                block += QStringLiteral("\r\n");
            }
        }
        const QByteArray bytes = encoder.encode(block);
        file.write(bytes);
        written += bytes.size();
    }
    // Adds back the three bytes of the mark, so the printed size is the file's size.
    std::printf("%s: %lld bytes, %s, %s\n", output, written + (utf8 ? 3 : 0),
                utf8 ? "UTF-8 with mark" : "Windows-1252", mode.constData());
    return 0;
}
