// Writes a deterministic test corpus for the load and extraction benchmark: contacts exported as
// CSV (quoted fields holding commas and blanks), mail headers with names and angle brackets, and
// French prose with accents, lines ended by CR LF.
//
//   bench_make_corpus OUTPUT [--size-mb N] [--encoding windows-1252|utf-8]
//
// windows-1252 writes no byte-order mark; utf-8 writes EF BB BF first. The same seed and size
// always give the same bytes.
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

template <typename T, std::size_t N> const char *pick(std::mt19937 &random, const T (&items)[N])
{
    return items[random() % N];
}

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

QString csvLine(std::mt19937 &random)
{
    return QStringLiteral("\"%1, %2\",\"%3\",\"%4 rue de l'Église, %5\",06%6,\"note: \"\"client fidèle\"\"\"")
        .arg(QString::fromUtf8(pick(random, kLastNames)), QString::fromUtf8(pick(random, kFirstNames)),
             address(random), QString::number(random() % 200 + 1), QString::fromUtf8(pick(random, kCities)),
             QString::number(10000000 + random() % 89999999));
}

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

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT [--size-mb N] [--encoding windows-1252|utf-8]\n", argv[0]);
        return 2;
    }
    const char *output = argv[1];
    long long sizeMb = 256;
    QByteArray encoding = "windows-1252";
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size-mb") == 0)
            sizeMb = std::atoll(argv[i + 1]);
        else if (std::strcmp(argv[i], "--encoding") == 0)
            encoding = QByteArray(argv[i + 1]).toLower();
    }
    const bool utf8 = encoding == "utf-8" || encoding == "utf8";
    QFile file(QString::fromLocal8Bit(output));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", output);
        return 1;
    }
    if (utf8)
        file.write("\xEF\xBB\xBF");
    QStringEncoder encoder(utf8 ? "UTF-8" : "windows-1252");
    std::mt19937 random(1607);
    const long long target = sizeMb << 20;
    long long written = 0;
    QString block;
    while (written < target) {
        block.clear();
        for (int i = 0; i < 2000; ++i) {
            const unsigned kind = random() % 10;
            block += kind < 4 ? csvLine(random) : kind < 7 ? headerLine(random) : proseLine(random);
            block += QStringLiteral("\r\n");
        }
        const QByteArray bytes = encoder.encode(block);
        file.write(bytes);
        written += bytes.size();
    }
    std::printf("%s: %lld bytes, %s\n", output, written + (utf8 ? 3 : 0),
                utf8 ? "UTF-8 with mark" : "Windows-1252");
    return 0;
}
