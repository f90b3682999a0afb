/*
 * Checks the shared Cl_QOR helper object, reached through Qor(), with Qt Test: field splitting,
 * text, number, path and date helpers first, then the INI, log file, list viewer and widget
 * helpers. Each slot named X_data declares columns and rows, and slot X fetches them by name and
 * compares one or more Cl_QOR results against them. Tests that touch files, the clock or program
 * starts build a TestEnv first, then read back its folders, its settable clock and its record of
 * launcher starts. PlantedLink puts a link at a file's name so the tests can check that the log
 * and list helpers write only to regular files of their own.
 */
#include "qor/Cl_QOR.h"
#include "support/PlantedLink.h"
#include "support/TestEnv.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// Qt Test runs each private slot as one test function, in declaration order, and feeds the rows of
// a slot named X_data to slot X.
class TstClQor : public QObject
{
    Q_OBJECT
  private slots:
    void sharedInstance();
    void getField_data();
    void getField();
    void fieldCountAndIndex_data();
    void fieldCountAndIndex();
    void setField_data();
    void setField();
    void multiCharSeparators_data();
    void multiCharSeparators();
    void textOps();
    void padding_data();
    void padding();
    void formatNum_data();
    void formatNum();
    void toDouble_data();
    void toDouble();
    void paths_data();
    void paths();
    void dates_data();
    void dates();
    void passwordRoundTrip_data();
    void passwordRoundTrip();
    void wrapLines();
    void iniThroughClass();
    void writeLog();
    void writeLogStamp_data();
    void writeLogStamp();
    void writeLogFileChanged_data();
    void writeLogFileChanged();
    void writeLogNeverThroughALink_data();
    void writeLogNeverThroughALink();
    void widgetOps();
    void listFitWidestRow_data();
    void listFitWidestRow();
    void showList_data();
    void showList();
    void showListReplacesALink();
    void numKeyFilter_data();
    void numKeyFilter();
};

void TstClQor::sharedInstance()
{
    // Qor() hands back the very object that Cl_QOR::instance() does, so every test below works on
    // one shared instance, and any state it holds carries from one test to the next.
    QCOMPARE(&Qor(), &Cl_QOR::instance());
}

void TstClQor::getField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QString>("expected");
    // Fields are numbered from 1, so n = 1 gives the text before the first separator.
    QTest::newRow("first") << "a|b|c" << 1 << "|" << false << "a";
    QTest::newRow("last") << "a|b|c" << 3 << "|" << false << "c";
    // Asking past the last field is not an error: field 4 of "a|b|c" reads as an empty string, and
    // so does field 0.
    QTest::newRow("beyond") << "a|b|c" << 4 << "|" << false << "";
    QTest::newRow("zero") << "a|b" << 0 << "|" << false << "";
    QTest::newRow("empty field") << "a||c" << 2 << "|" << false << "";
    // A blank between two separators is returned as it stands, unlike the truly empty field of the
    // row above.
    QTest::newRow("blank field written | |") << "a| |c" << 2 << "|" << false << " ";
    QTest::newRow("trimmed") << "a|  b  |c" << 2 << "|" << true << "b";
    QTest::newRow("untrimmed") << "a|  b  |c" << 2 << "|" << false << "  b  ";
    // With no separator in the text, the whole text is field 1.
    QTest::newRow("no separator in text") << "abc" << 1 << "<" << true << "abc";
    QTest::newRow("multi-char separator") << "x§§y§§z" << 2 << "§§" << false << "y";
    // A single blank works as a separator too, so the date and the time split apart while the
    // comma inside the time stays in field 2.
    QTest::newRow("blank separator") << "09/12/2026 08:05:03,007" << 2 << " " << false << "08:05:03,007";
}

void TstClQor::getField()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, sep);
    QFETCH(bool, trim);
    QFETCH(QString, expected);
    QCOMPARE(Qor().GetField(text, n, sep, trim), expected);
}

void TstClQor::fieldCountAndIndex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("find");
    QTest::addColumn<int>("index");
    // A trailing separator closes the last field rather than opening an empty one: "a|b|" counts 2
    // fields, and "b" is field 2.
    QTest::newRow("trailing separator not counted") << "a|b|" << 2 << "b" << 2;
    QTest::newRow("no trailing") << "a|b|c" << 3 << "c" << 3;
    // Empty text has no fields, so the count is 0 and any search gives 0.
    QTest::newRow("empty text") << "" << 0 << "a" << 0;
    QTest::newRow("single") << "a" << 1 << "a" << 1;
    // An empty field between two separators still counts, so "b" in "a||b" is field 3.
    QTest::newRow("inner empty") << "a||b" << 3 << "b" << 3;
    // The padded titles are matched after trimming: "DATARIC.  " is found by "DATARIC." as field
    // 2, and the closing separator adds no fourth field.
    QTest::newRow("padded header title") << "NOMEFILE  |DATARIC.  |DATAINVIO|" << 3 << "DATARIC." << 2;
    // A value that no field holds gives 0, which is not a field number because numbering starts at
    // 1.
    QTest::newRow("absent") << "a|b" << 2 << "z" << 0;
}

void TstClQor::fieldCountAndIndex()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, find);
    QFETCH(int, index);
    QCOMPARE(Qor().FieldCount(text, QStringLiteral("|")), count);
    QCOMPARE(Qor().FieldIndex(text, find, QStringLiteral("|")), index);
}

void TstClQor::setField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    // Only field 1 changes, and the closing separator of the window-state text is kept.
    QTest::newRow("window state") << "0|1|1|1500|1500|" << 1 << "2"
                                  << "2|1|1|1500|1500|";
    QTest::newRow("middle") << "a|b|c" << 2 << "X"
                            << "a|X|c";
    // Setting field 4 of a two-field text inserts the empty field 3 in between: "a|b" becomes
    // "a|b||d".
    QTest::newRow("beyond adds empty fields") << "a|b" << 4 << "d"
                                              << "a|b||d";
    // "a|" holds one field closed by its separator, so setting field 3 gives "a||c|": the new last
    // field keeps a closing separator, as the text had one.
    QTest::newRow("beyond keeps closing separator") << "a|" << 3 << "c"
                                                    << "a||c|";
    // Empty text becomes the value alone, with no separator added.
    QTest::newRow("empty text") << "" << 1 << "v"
                                << "v";
}

void TstClQor::setField()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(Qor().SetField(text, n, value, QStringLiteral("|")), expected);
    // Round trip: reading field n back from the text SetField returned must give the value just
    // set, whatever padding SetField had to add.
    QCOMPARE(Qor().GetField(Qor().SetField(text, n, value, QStringLiteral("|")), n, QStringLiteral("|")),
             value);
}

// Count, split and set agree on one left-to-right, non-overlapping reading of the text.
void TstClQor::multiCharSeparators_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("setSecond"); // the text with field 2 set to "N"
    // Matching "||" left to right in "x||||y" finds it at positions 1 and 3, which gives "x", an
    // empty field and "y". Setting field 2 fills that empty field.
    QTest::newRow("doubled separator") << "x||||y"
                                       << "||" << QStringList{"x", "", "y"} << "x||N||y";
    // In "x|||y" the first "||" is taken at position 1, and the lone "|" left over has no partner,
    // so it stays in field 2 as "|y". Setting field 2 replaces all of "|y".
    QTest::newRow("odd run") << "x|||y"
                             << "||" << QStringList{"x", "|y"} << "x||N";
    // The closing "§§" ends field 2 without opening a third one, just as a single-character
    // closing separator does.
    QTest::newRow("closing separator") << "a§§b§§"
                                       << "§§" << QStringList{"a", "b"} << "a§§N§§";
    // "a|||" reads as "a", closed by "||", then a last field "|" with no closing separator, so
    // setting field 2 just swaps that "|" for "N".
    QTest::newRow("run at the end") << "a|||"
                                    << "||" << QStringList{"a", "|"} << "a||N";
    // After the match at positions 1 and 2 of "1aaa2", the search resumes at position 3, so
    // matches never overlap and field 2 is "a2".
    QTest::newRow("overlapping pattern") << "1aaa2"
                                         << "aa" << QStringList{"1", "a2"} << "1aaN";
}

void TstClQor::multiCharSeparators()
{
    QFETCH(QString, text);
    QFETCH(QString, sep);
    QFETCH(QStringList, fields);
    QFETCH(QString, setSecond);
    // fields.size() is a qsizetype, so it is cast to int to match the type FieldCount returns
    // before comparing.
    QCOMPARE(Qor().FieldCount(text, sep), int(fields.size()));
    for (int i = 0; i < fields.size(); ++i)
        QCOMPARE(Qor().GetField(text, i + 1, sep), fields[i]);
    // One past the last field reads empty, as with single-character separators.
    QCOMPARE(Qor().GetField(text, int(fields.size()) + 1, sep), QString());
    QCOMPARE(Qor().SetField(text, 2, QStringLiteral("N"), sep), setSecond);
}

void TstClQor::textOps()
{
    const Cl_QOR& q = Qor();
    QCOMPARE(q.Replace(QStringLiteral("a&amp;b&amp;c"), QStringLiteral("&amp;"), QStringLiteral("&")),
             QStringLiteral("a&b&c"));
    // An empty search text matches nothing, so the text comes back unchanged instead of looping or
    // inserting "x" everywhere.
    QCOMPARE(q.Replace(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
    // With the two extra arguments 2, 2, only the second and third "a" of "aaaa" are replaced,
    // which gives "abba".
    QCOMPARE(q.Replace(QStringLiteral("aaaa"), QStringLiteral("a"), QStringLiteral("b"), 2, 2),
             QStringLiteral("abba"));
    // TrChars maps each character of the second string to the character at the same position in
    // the third: "." becomes ":" and "," becomes ":".
    QCOMPARE(q.TrChars(QStringLiteral("12.30,15"), QStringLiteral(".,"), QStringLiteral("::")),
             QStringLiteral("12:30:15"));
    // A character with no partner in a shorter third string is deleted: "-" maps to "+" and "_"
    // goes, giving "a+bc".
    QCOMPARE(q.TrChars(QStringLiteral("a-b_c"), QStringLiteral("-_"), QStringLiteral("+")),
             QStringLiteral("a+bc"));
    // An empty third string deletes every listed character.
    QCOMPARE(q.TrChars(QStringLiteral("a-b"), QStringLiteral("-"), QString()), QStringLiteral("ab"));
    // Replicate builds a string of the given length by repeating the pattern and cutting the last
    // copy: length 5 from "ab" gives "ababa".
    QCOMPARE(q.Replicate(5, QStringLiteral("ab")), QStringLiteral("ababa"));
    // An empty pattern or a zero length both give an empty string.
    QCOMPARE(q.Replicate(3, QString()), QString());
    QCOMPARE(q.Replicate(0, QStringLiteral("x")), QString());
    QCOMPARE(q.Reverse(QStringLiteral("abc>")), QStringLiteral(">cba"));
    // CutRight drops n characters from the end; asking for more than the length gives an empty
    // string, not an error.
    QCOMPARE(q.CutRight(QStringLiteral("abc|"), 1), QStringLiteral("abc"));
    QCOMPARE(q.CutRight(QStringLiteral("ab"), 5), QString());
    // Each single quote is doubled, which is how a quote is written inside an SQL string literal.
    QCOMPARE(q.SqlQuote(QStringLiteral("dell'azienda")), QStringLiteral("dell''azienda"));
    // FixStr strips trailing blanks only; the next check shows leading blanks survive.
    QCOMPARE(q.FixStr(QStringLiteral("LPT1   ")), QStringLiteral("LPT1"));
    QCOMPARE(q.FixStr(QStringLiteral("  a ")), QStringLiteral("  a"));
    // ToHex writes each byte as two uppercase hex digits; "à" becomes the two UTF-8 bytes C3 A0.
    QCOMPARE(q.ToHex(QStringLiteral("AZ")), QStringLiteral("415A"));
    QCOMPARE(q.ToHex(QStringLiteral("à")), QStringLiteral("C3A0"));
    // Months are numbered 1 to 12 and named in Italian; 13 gives an empty string.
    QCOMPARE(q.MonthName(1), QStringLiteral("Gennaio"));
    QCOMPARE(q.MonthName(12), QStringLiteral("Dicembre"));
    QCOMPARE(q.MonthName(13), QString());
    // The hex colour is given without a prefix, and the result is scaled to the given maximum:
    // white reaches 1000 and black gives 0.
    QVERIFY(q.ColorBrightness(QStringLiteral("FFFFFF"), 1000) == 1000);
    QVERIFY(q.ColorBrightness(QStringLiteral("0"), 1000) == 0);
    // Green weighs more than blue: &H00FF00 is brighter than &HFF0000 (blue in BBGGRR).
    QVERIFY(q.ColorBrightness(QStringLiteral("FF00"), 1000) >
            q.ColorBrightness(QStringLiteral("FF0000"), 1000));
}

void TstClQor::padding_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("expected");
    // PadStr pads on the right with blanks when the fill is empty: "ab" at width 5 gives "ab   ".
    QTest::newRow("PadStr fills") << "PadStr"
                                  << "ab" << 5 << ""
                                  << "ab   ";
    // PadStr also cuts a longer text down to the width, so its result always has exactly that
    // length.
    QTest::newRow("PadStr cuts") << "PadStr"
                                 << "abcdef" << 3 << ""
                                 << "abc";
    // A non-empty fill is used in place of blanks.
    QTest::newRow("PadStr pattern") << "PadStr"
                                    << "ab" << 5 << "."
                                    << "ab...";
    QTest::newRow("PadStr zero width") << "PadStr"
                                       << "ab" << 0 << ""
                                       << "";
    QTest::newRow("PadLeft") << "PadLeft"
                             << "3" << 2 << "0"
                             << "03";
    // PadLeft never cuts: a text longer than the width comes back whole, unlike PadStr.
    QTest::newRow("PadLeft longer kept whole") << "PadLeft"
                                               << "12345" << 3 << "0"
                                               << "12345";
    // An empty fill makes PadLeft use blanks, as PadStr does.
    QTest::newRow("PadLeft empty fill uses blanks") << "PadLeft"
                                                    << "7" << 3 << ""
                                                    << "  7";
}

void TstClQor::padding()
{
    QFETCH(QString, op);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, fill);
    QFETCH(QString, expected);
    // The op column picks which of the two functions to call, so one table covers both.
    const QString got =
        op == QLatin1String("PadStr") ? Qor().PadStr(text, width, fill) : Qor().PadLeft(text, width, fill);
    QCOMPARE(got, expected);
}

void TstClQor::formatNum_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    // FormatNum aligns the number to the right within the width, filling with blanks.
    QTest::newRow("integer") << 7.0 << 3 << 0 << "  7";
    // The decimal separator is a comma: 12.5 with 2 decimals in width 8 gives "   12,50".
    QTest::newRow("decimal comma") << 12.5 << 8 << 2 << "   12,50";
    // 2.675 to one decimal rounds to 2,7, right-aligned in width 5.
    QTest::newRow("rounding") << 2.675 << 5 << 1 << "  2,7";
    QTest::newRow("negative") << -3.0 << 4 << 1 << "-3,0";
    // -0.001 rounds to zero and is printed without a minus sign, then padded: " 0,00".
    QTest::newRow("no negative zero") << -0.001 << 5 << 2 << " 0,00";
    // A number wider than the width keeps every digit instead of being cut.
    QTest::newRow("overflow keeps every digit") << 12345.0 << 3 << 0 << "12345";
}

void TstClQor::formatNum()
{
    QFETCH(double, value);
    QFETCH(int, width);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(Qor().FormatNum(value, width, decimals), expected);
}

void TstClQor::toDouble_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    // A lone comma or a lone dot is read as the decimal point.
    QTest::newRow("comma") << "12,5" << 12.5;
    QTest::newRow("dot") << "12.5" << 12.5;
    // When both appear, the one further right is the decimal point and the other groups thousands,
    // so both spellings give 1234.56.
    QTest::newRow("thousands dot") << "1.234,56" << 1234.56;
    QTest::newRow("thousands comma") << "1,234.56" << 1234.56;
    // Blanks around the number are ignored.
    QTest::newRow("blanks") << "  42 " << 42.0;
    QTest::newRow("negative") << "-0,25" << -0.25;
    // Only the leading number is read; trailing text is dropped rather than making the result 0.
    QTest::newRow("leading number") << "15abc" << 15.0;
    // Empty text, text with no number and a lone sign all give 0, so the result cannot tell these
    // apart from a real zero.
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("garbage") << "abc" << 0.0;
    QTest::newRow("lone sign") << "-" << 0.0;
    // Exponent notation is accepted: "1e3" gives 1000.
    QTest::newRow("exponent") << "1e3" << 1000.0;
}

void TstClQor::toDouble()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(Qor().ToDouble(text), expected);
}

void TstClQor::paths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("ext");
    // The folder keeps its trailing slash, the base name loses the extension, and the extension
    // comes without its dot.
    QTest::newRow("unix") << "/tmp/inv/IT01_001.xml"
                          << "/tmp/inv/"
                          << "IT01_001"
                          << "xml";
    // Only "/" separates folders, so a backslash stays inside the name.
    QTest::newRow("backslash is part of a name") << "/srv/fe/back\\slash.xml"
                                                 << "/srv/fe/"
                                                 << "back\\slash"
                                                 << "xml";
    // A path with no "/" has an empty folder; the extension starts after the last dot, so
    // "A.B.XML" splits into base "C:\FE\A.B" and extension "XML".
    QTest::newRow("a Windows path is one name here") << "C:\\FE\\A.B.XML"
                                                     << ""
                                                     << "C:\\FE\\A.B"
                                                     << "XML";
    // A backslash just before a "/" stays part of the folder name.
    QTest::newRow("folder ending in backslash") << "/x/a\\/b.xml"
                                                << "/x/a\\/"
                                                << "b"
                                                << "xml";
    QTest::newRow("bare name") << "file.p7m"
                               << ""
                               << "file"
                               << "p7m";
    // A name with no dot has an empty extension and keeps the whole name as its base.
    QTest::newRow("no extension") << "/a/b/README"
                                  << "/a/b/"
                                  << "README"
                                  << "";
}

void TstClQor::paths()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(QString, base);
    QFETCH(QString, ext);
    QCOMPARE(Qor().PathFolder(path), folder);
    QCOMPARE(Qor().FileBase(path), base);
    QCOMPARE(Qor().FileExt(path), ext);
    // The folder form PathFolder gives is the one PathSlash gives: one key per folder.
    if (folder.endsWith(QLatin1Char('/'))) QCOMPARE(Qor().PathSlash(Qor().CutRight(folder, 1)), folder);
}

void TstClQor::dates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    // Slashed dates are read day first, and a date with no time gets midnight.
    QTest::newRow("italian") << "05/03/2021" << QDateTime(QDate(2021, 3, 5), QTime(0, 0));
    QTest::newRow("short parts") << "5/3/2021" << QDateTime(QDate(2021, 3, 5), QTime(0, 0));
    QTest::newRow("with time") << "05/03/2021 14:30:10" << QDateTime(QDate(2021, 3, 5), QTime(14, 30, 10));
    QTest::newRow("iso") << "2021-03-05" << QDateTime(QDate(2021, 3, 5), QTime(0, 0));
    // Eight digits with no separators are read as year, month and day.
    QTest::newRow("compact") << "20210305" << QDateTime(QDate(2021, 3, 5), QTime(0, 0));
    // A two-digit year is read as 2021 here.
    QTest::newRow("two-digit year") << "05/03/21" << QDateTime(QDate(2021, 3, 5), QTime(0, 0));
    // A four-digit first part means the slashed date starts with the year.
    QTest::newRow("year first") << "2024/03/15" << QDateTime(QDate(2024, 3, 15), QTime(0, 0));
    QTest::newRow("year first, time")
        << "2024/03/15 08:05:09" << QDateTime(QDate(2024, 3, 15), QTime(8, 5, 9));
    // An impossible day gives an invalid QDateTime rather than rolling over into the next month;
    // the same holds for the day-first form below.
    QTest::newRow("year first, no such day") << "2024/02/30" << QDateTime();
    QTest::newRow("not a date") << "31/02/2021" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void TstClQor::dates()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(Qor().TextToDate(text), expected);
    if (expected.isValid()) {
        // For any valid date, DateToStr gives the compact yyyyMMdd form.
        QCOMPARE(Qor().DateToStr(expected), expected.date().toString(QStringLiteral("yyyyMMdd")));
    }
    // MonthEnd gives the last day of the month as dd/MM/yyyy, here the 29th of a leap-year
    // February.
    QCOMPARE(Qor().MonthEnd(QDateTime(QDate(2024, 2, 10), QTime(0, 0))), QStringLiteral("29/02/2024"));
    // An invalid date converts to an empty string.
    QCOMPARE(Qor().DateToStr(QDateTime()), QString());
}

void TstClQor::passwordRoundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("ascii") << "segreto123";
    QTest::newRow("accents and symbols") << "pàssw§rd€";
    QTest::newRow("empty") << "";
}

void TstClQor::passwordRoundTrip()
{
    QFETCH(QString, password);
    const QString stored = Qor().PwdEncode(password);
    // Every character of the stored form must be below 128, whatever the password holds.
    for (QChar c : stored)
        QVERIFY2(c.unicode() < 128, "stored form must be plain ASCII");
    // A non-empty password must not be stored as itself; an empty one may be.
    QVERIFY(password.isEmpty() || stored != password);
    QCOMPARE(Qor().PwdDecode(stored), password);
    // Text that is not a stored form decodes to an empty string, just as the stored form of an
    // empty password does.
    QCOMPARE(Qor().PwdDecode(QStringLiteral("not a stored form!")), QString());
}

void TstClQor::wrapLines()
{
    // count goes in as the most lines wanted and comes back as the number of lines actually
    // produced.
    int count = 10;
    const QStringList lines =
        Qor().WrapLines(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source='x'"), 20, count);
    QCOMPARE(count, lines.size());
    for (const QString& l : lines)
        QVERIFY(l.size() <= 20);
    // Joining the lines and dropping all blanks must give the original minus its one blank, so
    // wrapping neither loses nor adds any other character.
    QCOMPARE(lines.join(QString()).remove(QLatin1Char(' ')),
             QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;DataSource='x'"));
    int two = 2;
    // 100 characters at width 10 would need 10 lines, but a count of 2 caps the result at 2 lines,
    // and count stays 2.
    QCOMPARE(Qor().WrapLines(QString(100, QLatin1Char('x')), 10, two).size(), 2);
    QCOMPARE(two, 2);
}

void TstClQor::iniThroughClass()
{
    // TestEnv supplies the folders that the INI helpers resolve a bare file name against.
    TestEnv env;
    const Cl_QOR& q = Qor();
    const QString f = QStringLiteral("QOR_PLCR.INI");
    // A key not yet written returns the default passed in.
    QCOMPARE(q.IniRead(QStringLiteral("ParamXML"), QStringLiteral("DirZIP"), QStringLiteral("def"), f),
             QStringLiteral("def"));
    q.IniWriteInt(QStringLiteral("ParamXML"), QStringLiteral("N"), -12, f);
    // A value written with IniWriteLng reads back through IniReadInt unchanged.
    q.IniWriteLng(QStringLiteral("ParamXML"), QStringLiteral("DirID"), 1234567, f);
    q.IniWriteVar(QStringLiteral("ParamXML"), QStringLiteral("D"), 2.5, f);
    // A date-time written through IniWriteVar is stored as dd/MM/yyyy hh:mm:ss text, which the
    // plain IniRead below returns as is.
    q.IniWriteVar(QStringLiteral("ParamXML"), QStringLiteral("T"),
                  QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)), f);
    QCOMPARE(q.IniReadInt(QStringLiteral("ParamXML"), QStringLiteral("N"), 0, f), -12);
    QCOMPARE(q.IniReadInt(QStringLiteral("ParamXML"), QStringLiteral("DirID"), 0, f), 1234567);
    QCOMPARE(q.IniReadDbl(QStringLiteral("ParamXML"), QStringLiteral("D"), 0, f), 2.5);
    // A missing key returns the default, here 7.
    QCOMPARE(q.IniReadDbl(QStringLiteral("ParamXML"), QStringLiteral("missing"), 7, f), 7.0);
    QCOMPARE(q.IniRead(QStringLiteral("ParamXML"), QStringLiteral("T"), QString(), f),
             QStringLiteral("02/01/2026 03:04:05"));
    // The bare file name was resolved into env.winDir(), so the file the writes made exists there.
    QVERIFY(q.FileExists(env.winDir() + f));
    // A folder is not a file, and an empty path is never one.
    QVERIFY(!q.FileExists(env.winDir()));
    QVERIFY(!q.FileExists(QString()));
}

void TstClQor::writeLog()
{
    TestEnv env;
    const QString log = env.appDir() + QStringLiteral("X.LOG");
    // The second argument 0 keeps what the file holds, and the last argument adds a time stamp:
    // the first line has none, the second starts with the TestEnv clock's time.
    QVERIFY(Qor().WriteLog(QStringLiteral("uno"), 0, log, false));
    QVERIFY(Qor().WriteLog(QStringLiteral("due"), 0, log, true));
    // Each line ends in CR LF, and the stamp comes before the text, separated by one blank.
    QCOMPARE(TestEnv::readFile(log), QByteArray("uno\r\n10/12/2026 09:00:00 due\r\n"));
    // A second argument of 1 starts the file anew, so only "tre" is left.
    QVERIFY(Qor().WriteLog(QStringLiteral("tre"), 1, log, false));
    QCOMPARE(TestEnv::readFile(log), QByteArray("tre\r\n"));
    // A missing folder is not created: WriteLog returns false.
    QVERIFY(!Qor().WriteLog(QStringLiteral("x"), 0, env.work() + QStringLiteral("missing/dir/X.LOG"), false));
}

// The stamp text is reused within one second only: a later second, or the same
// second of another day, gets its own.
void TstClQor::writeLogStamp_data()
{
    QTest::addColumn<QDateTime>("next");
    QTest::addColumn<QByteArray>("content");
    const QDate day(2026, 12, 10);
    // 999 ms later is still the same second, so the second line repeats the stamp text of the
    // first.
    QTest::newRow("same second") << QDateTime(day, QTime(9, 0, 0, 999))
                                 << QByteArray("10/12/2026 09:00:00 uno\r\n10/12/2026 09:00:00 due\r\n");
    QTest::newRow("next second") << QDateTime(day, QTime(9, 0, 1))
                                 << QByteArray("10/12/2026 09:00:00 uno\r\n10/12/2026 09:00:01 due\r\n");
    QTest::newRow("same time next day")
        << QDateTime(day.addDays(1), QTime(9, 0))
        << QByteArray("10/12/2026 09:00:00 uno\r\n11/12/2026 09:00:00 due\r\n");
    // A clock set back gets a stamp of its own, earlier than the one before.
    QTest::newRow("clock set back") << QDateTime(day, QTime(8, 59, 59, 500))
                                    << QByteArray("10/12/2026 09:00:00 uno\r\n10/12/2026 08:59:59 due\r\n");
}

void TstClQor::writeLogStamp()
{
    QFETCH(QDateTime, next);
    QFETCH(QByteArray, content);
    TestEnv env;
    const QString log = env.appDir() + QStringLiteral("X.LOG");
    // The first line starts a new file and is stamped at the TestEnv clock's fixed time.
    QVERIFY(Qor().WriteLog(QStringLiteral("uno"), 1, log, true));
    // The clock is moved only between the two lines, so each row's next time applies to the second
    // line alone.
    env.clock().set(next);
    QVERIFY(Qor().WriteLog(QStringLiteral("due"), 0, log, true));
    QCOMPARE(TestEnv::readFile(log), content);
}

// Whatever happens to the log between two lines, the next line lands in the file
// now at that path, and a file moved aside keeps what it had.
void TstClQor::writeLogFileChanged_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("aside");
    // content is what the log's path holds after the second line; aside is what X_BAK.LOG holds
    // afterwards.
    QTest::newRow("nothing") << "" << QByteArray("uno\r\ndue\r\n") << QByteArray();
    QTest::newRow("removed") << "remove" << QByteArray("due\r\n") << QByteArray();
    // The renamed file keeps only the first line, and the second line starts a new file at the
    // log's path.
    QTest::newRow("moved aside") << "move" << QByteArray("due\r\n") << QByteArray("uno\r\n");
    // When a different file has taken the path, the second line goes after that file's own text.
    QTest::newRow("replaced") << "replace" << QByteArray("nuovo\r\ndue\r\n") << QByteArray();
    // Narrowing the permissions to owner read and write leaves the file writable, so the second
    // line is appended as usual.
    QTest::newRow("permissions changed") << "chmod" << QByteArray("uno\r\ndue\r\n") << QByteArray();
    // Writing to another log between two lines does not divert the next line of this one.
    QTest::newRow("another log between")
        << "other" << QByteArray("uno\r\ndue\r\n") << QByteArray("altro\r\n");
}

void TstClQor::writeLogFileChanged()
{
    QFETCH(QString, change);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, aside);
    TestEnv env;
    const QString log = env.appDir() + QStringLiteral("X.LOG");
    const QString other = env.appDir() + QStringLiteral("X_BAK.LOG");
    QVERIFY(Qor().WriteLog(QStringLiteral("uno"), 0, log, false));
    if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(log));
    } else if (change == QLatin1String("move")) {
        QVERIFY(QFile::rename(log, other));
    } else if (change == QLatin1String("replace")) {
        QVERIFY(QFile::remove(log));
        env.writeFile(log, "nuovo\r\n");
    } else if (change == QLatin1String("chmod")) {
        QVERIFY(QFile::setPermissions(log, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    } else if (change == QLatin1String("other")) {
        QVERIFY(Qor().WriteLog(QStringLiteral("altro"), 0, other, false));
    }
    QVERIFY(Qor().WriteLog(QStringLiteral("due"), 0, log, false));
    QCOMPARE(TestEnv::readFile(log), content);
    QCOMPARE(TestEnv::readFile(other), aside);
}

// A log only ever grows a file of its own: a link found at its name, before the first line
// or put there between two lines, goes and a new file starts in its place, its target left
// as it was. What is no file at all (a pipe, a device) takes no line and is counted.
void TstClQor::writeLogNeverThroughALink_data()
{
    QTest::addColumn<QString>("at"); // what stands at the log's name
    QTest::addColumn<int>("first");
    QTest::addColumn<bool>("between");       // put there after a first line went in
    QTest::addColumn<QByteArray>("content"); // the log's own file afterwards; empty: refused
    // content is what the log's own file must hold after the line "due"; empty means WriteLog must
    // refuse.
    QTest::newRow("link, appending") << "link" << 0 << false << QByteArray("due\r\n");
    // first = 1 asks for the log to be started anew while a link stands at its name.
    QTest::newRow("link, log started anew") << "link" << 1 << false << QByteArray("due\r\n");
    // Here the log was opened by a first line, then its file removed and a link planted at the
    // same name.
    QTest::newRow("link put in place of the open log") << "link" << 0 << true << QByteArray("due\r\n");
    QTest::newRow("link pointing nowhere") << "dangling link" << 0 << false << QByteArray("due\r\n");
    // A link to a pipe is still a link, so it is replaced by a regular file and the line goes in.
    QTest::newRow("link to a pipe") << "link to pipe" << 0 << false << QByteArray("due\r\n");
    // A hard link makes the log's name a second name of a file outside; the test expects it to be
    // replaced as well, with the outside file untouched.
    QTest::newRow("second name of a file outside") << "hard link" << 0 << false << QByteArray("due\r\n");
    // A pipe or a device standing at the name itself is refused: nothing is written and the
    // refusal counter goes up.
    QTest::newRow("pipe") << "pipe" << 0 << false << QByteArray();
    QTest::newRow("device") << "device" << 0 << false << QByteArray();
}

void TstClQor::writeLogNeverThroughALink()
{
    QFETCH(QString, at);
    QFETCH(int, first);
    QFETCH(bool, between);
    QFETCH(QByteArray, content);
    TestEnv env;
    const QString log = env.appDir() + QStringLiteral("RS2LIST_F_LIST.LOG");
    const QByteArray name = QFile::encodeName(log);
    // Writing one line first leaves the log open, and removing the file frees the name for the
    // link planted below.
    if (between) {
        QVERIFY(Qor().WriteLog(QStringLiteral("uno"), 0, log, false));
        QVERIFY(QFile::remove(log));
    }
    std::optional<PlantedLink> link;
    const QString outside = env.homeDir() + QStringLiteral(".profile");
    const QByteArray mine = "PATH=$HOME/bin:$PATH\n";
    int pipeReader = -1;
    if (at == QLatin1String("link") || at == QLatin1String("dangling link")) {
        // emplace builds the PlantedLink in place at the log's name, aiming into homeDir; the last
        // argument is true only for the dangling row.
        link.emplace(log, env.homeDir(), mine, at == QLatin1String("dangling link"));
        QVERIFY(link->made());
    } else if (at == QLatin1String("hard link")) {
        env.writeFile(outside, mine);
        // ::link gives the outside file a second name, the log's, so both names share one file.
        QVERIFY(::link(QFile::encodeName(outside).constData(), name.constData()) == 0);
    } else if (at == QLatin1String("pipe") || at == QLatin1String("link to pipe")) {
        const QString pipe = at == QLatin1String("pipe") ? log : env.homeDir() + QStringLiteral("fifo");
        QDir().mkpath(env.homeDir());
        // mkfifo makes a named pipe at the log's name, or in homeDir when a link to it is wanted.
        QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0666) == 0);
        // Opening the read end non-blocking returns at once even with no writer, and it keeps a
        // reader present so a write into the pipe would succeed, which lets the read below prove
        // nothing was sent.
        pipeReader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(pipeReader >= 0);
        // For the link row, the log's name becomes a symbolic link to the pipe.
        if (pipe != log) QVERIFY(QFile::link(pipe, log));
    } else if (at == QLatin1String("device")) {
        // Making a character device needs privileges a test run may lack, so the row is skipped
        // when mknod fails.
        if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("no device node can be made here");
    }
    // The refusal count is read before the call so the check below can require exactly one more
    // refusal on failure and none on success.
    const quint64 refused = Cl_QOR::WriteLogRefusals();

    const bool written = Qor().WriteLog(QStringLiteral("due"), first, log, false);

    QCOMPARE(written, !content.isEmpty());
    QCOMPARE(Cl_QOR::WriteLogRefusals(), refused + (written ? 0 : 1));
    if (link) QVERIFY(link->outsideUnchanged());
    if (at == QLatin1String("hard link")) QCOMPARE(TestEnv::readFile(outside), mine);
    if (pipeReader >= 0) {
        char got[16];
        // With nothing written, read on the non-blocking pipe returns 0 or -1 rather than any
        // bytes.
        QVERIFY(::read(pipeReader, got, sizeof got) <= 0);
        ::close(pipeReader);
    }
    if (written) {
        // After a successful write, the log's name must hold a regular file, not a link.
        QVERIFY(PlantedLink::regular(log));
        QCOMPARE(TestEnv::readFile(log), content);
        // Later lines go on in the log's own file.
        QVERIFY(Qor().WriteLog(QStringLiteral("tre"), 0, log, false));
        QCOMPARE(TestEnv::readFile(log), content + "tre\r\n");
        if (link) QVERIFY(link->outsideUnchanged());
    }
    QFile::remove(log); // the log stays open for the run: the next case starts on a new file
}

void TstClQor::widgetOps()
{
    TestEnv env;
    QListWidget list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b|c")});
    // ListFind returns the 0-based row whose text matches exactly, and a negative value when none
    // does.
    QCOMPARE(Qor().ListFind(&list, QStringLiteral("b|c")), 1);
    QVERIFY(Qor().ListFind(&list, QStringLiteral("z")) < 0);
    QComboBox combo;
    combo.addItems({QStringLiteral("/x/"), QStringLiteral("/y/")});
    QCOMPARE(Qor().ComboFind(&combo, QStringLiteral("/y/")), 1);
    // ComboFind compares case-sensitively: "/Y/" does not match "/y/".
    QVERIFY(Qor().ComboFind(&combo, QStringLiteral("/Y/")) < 0);
    QRadioButton r0, r1, r2;
    r2.setChecked(true);
    // OptSelected returns the position in the list of the button that is checked.
    QCOMPARE(Qor().OptSelected({&r0, &r1, &r2}), 2);

    // ShowList writes the rows to a file in the given folder and starts the viewer through the
    // TestEnv launcher, which records each start instead of running a program.
    QVERIFY(Qor().ShowList(&list, QStringLiteral("/usr/bin/viewer"), env.work()));
    QCOMPARE(env.launcher().starts.size(), 1);
    const auto start = env.launcher().starts.first();
    QCOMPARE(start.program, QStringLiteral("/usr/bin/viewer"));
    // The first argument of the start is the file path, and the file holds one row per line, each
    // ending in CR LF.
    QCOMPARE(TestEnv::readFile(start.args.value(0)), QByteArray("a\r\nb|c\r\n"));
}

// The text handed over is the viewer, optionally followed by "|" and a title for the file's head.
void TstClQor::showList_data()
{
    QTest::addColumn<QString>("viewer");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QByteArray>("content");
    // Each row gives the text passed to ShowList, the program expected to start and the file
    // content expected.
    QTest::newRow("viewer alone") << "/usr/bin/viewer"
                                  << "/usr/bin/viewer" << QByteArray("a\r\nb|c\r\n");
    // The part after "|" is written as the file's first line, before the rows.
    QTest::newRow("viewer and title")
        << "/usr/bin/viewer|_Num. ! Data  :  399"
        << "/usr/bin/viewer" << QByteArray("_Num. ! Data  :  399\r\na\r\nb|c\r\n");
    // Only the first "|" splits: the blanks stay in the program path, and "t|u" is the whole
    // title.
    QTest::newRow("split at the first bar") << "/opt/my viewer/v|t|u"
                                            << "/opt/my viewer/v" << QByteArray("t|u\r\na\r\nb|c\r\n");
    // An empty title adds no header line.
    QTest::newRow("empty title") << "/usr/bin/viewer|"
                                 << "/usr/bin/viewer" << QByteArray("a\r\nb|c\r\n");
}

void TstClQor::showList()
{
    QFETCH(QString, viewer);
    QFETCH(QString, program);
    QFETCH(QByteArray, content);
    TestEnv env;
    QListWidget list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b|c")});
    QVERIFY(Qor().ShowList(&list, viewer, env.work()));
    QCOMPARE(env.launcher().starts.size(), 1);
    const auto start = env.launcher().starts.first();
    // The viewer is started detached, and is passed the list file as its only argument.
    QCOMPARE(start.kind, QStringLiteral("detached"));
    QCOMPARE(start.program, program);
    // The list file is always named LISTA.TXT in the folder given.
    QCOMPARE(start.args, QStringList{env.work() + QStringLiteral("LISTA.TXT")});
    QCOMPARE(TestEnv::readFile(start.args.value(0)), content);

    // A viewer that cannot be started is told to the caller; so is a folder that cannot take the file.
    env.launcher().startsSucceed = false;
    QVERIFY(!Qor().ShowList(&list, viewer, env.work()));
    env.launcher().startsSucceed = true;
    // A folder that does not exist cannot take the list file, so ShowList fails before starting
    // anything.
    QVERIFY(!Qor().ShowList(&list, viewer, env.work() + QStringLiteral("missing/")));
}

// The list file handed to the viewer is the program's own, whatever link stood at its name.
void TstClQor::showListReplacesALink()
{
    TestEnv env;
    QListWidget list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b|c")});
    // The link is planted at LISTA.TXT, the name ShowList writes, and aims into homeDir.
    const PlantedLink link(env.work() + QStringLiteral("LISTA.TXT"), env.homeDir());
    QVERIFY(link.made());
    QVERIFY(Qor().ShowList(&list, QStringLiteral("/usr/bin/viewer"), env.work()));
    QVERIFY(link.outsideUnchanged());
    // The file now at the name must hold the rows, while the link's target is left as it was.
    QVERIFY(link.ownFileHolds("a\r\nb|c\r\n"));
}

void TstClQor::numKeyFilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // A key passed through comes back as it went in; a dropped key comes back as 0.
    QTest::newRow("digit") << "12" << 2 << 2 << int('5') << int('5');
    QTest::newRow("letter dropped") << "12" << 2 << 2 << int('a') << 0;
    // A dot is turned into a comma, the decimal separator.
    QTest::newRow("dot becomes comma") << "12" << 2 << 2 << int('.') << int(',');
    // A second comma is dropped because the text already has one.
    QTest::newRow("second comma dropped") << "1,2" << 3 << 2 << int(',') << 0;
    // With 0 decimals no comma is allowed at all.
    QTest::newRow("no decimals no comma") << "12" << 2 << 0 << int(',') << 0;
    // A minus is allowed only with the cursor at position 0.
    QTest::newRow("minus at start") << "12" << 0 << 2 << int('-') << int('-');
    QTest::newRow("minus inside dropped") << "12" << 1 << 2 << int('-') << 0;
    // Backspace, code 8, always passes.
    QTest::newRow("backspace passes") << "12" << 2 << 2 << 8 << 8;
}

void TstClQor::numKeyFilter()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, decimals);
    QFETCH(int, key);
    QFETCH(int, expected);
    QLineEdit box;
    box.setText(text);
    box.setCursorPosition(cursor);
    // key is taken by reference and rewritten in place, which is why the next line reads it back.
    Qor().NumKeyFilter(&box, key, decimals);
    QCOMPARE(key, expected);
}

void TstClQor::listFitWidestRow_data()
{
    // at -1 puts the long row last; given -1 likewise names the last row.
    QTest::addColumn<int>("at");    // where the long row is: -1 = last
    QTest::addColumn<int>("given"); // the row the caller names
    QTest::newRow("long row first") << 0 << 0;
    QTest::newRow("long row last") << -1 << -1;
    // In these rows the caller names a row other than the long one, yet the test still expects the
    // view fitted to the widest row.
    QTest::newRow("long row first, caller names the last") << 0 << 49;
    QTest::newRow("long row in the middle, caller names row 0") << 20 << 0;
}

void TstClQor::listFitWidestRow()
{
    QFETCH(int, at);
    QFETCH(int, given);
    QStringList rows;
    // Fifty short rows, "row 00" to "row 49", so the zero-padded names all have the same width.
    for (int i = 0; i < 50; ++i)
        rows << QStringLiteral("row %1").arg(i, 2, 10, QLatin1Char('0'));
    const QString longRow = QStringLiteral("long ") + QString(300, QLatin1Char('x')) + QStringLiteral(" end");
    rows[at < 0 ? rows.size() - 1 : at] = longRow;
    QStringListModel model(rows);
    QListView view;
    // With uniform item sizes every row takes one size, which is why row 3 must end up as wide as
    // the long row.
    view.setUniformItemSizes(true);
    // Per-pixel scrolling makes the scroll bar range count pixels, so it can be compared with the
    // text width.
    view.setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setModel(&model);
    // 200 pixels is much narrower than the long row, so fitting it needs horizontal scrolling.
    view.resize(200, 150);
    view.show();
    // Waiting until the view is on screen gives real font metrics and a real layout before ListFit
    // measures.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    Qor().ListFit(&view, given < 0 ? rows.size() - 1 : given);
    // Pending events are processed and the layout redone so that ListFit's changes are in place
    // before the widths are measured.
    QCoreApplication::processEvents();
    view.doItemsLayout();

    // Every row is as wide as the long one, and the view scrolls to the end of it.
    const int need = view.fontMetrics().horizontalAdvance(longRow);
    const QModelIndex longIndex = model.index(rows.indexOf(longRow));
    QVERIFY2(view.visualRect(longIndex).width() >= need,
             qPrintable(QString::number(view.visualRect(longIndex).width()) + " < " + QString::number(need)));
    // The scroll range plus the visible width must reach the long row's full width, so its end can
    // be scrolled into view.
    QVERIFY(view.horizontalScrollBar()->maximum() + view.viewport()->width() >= need);
    QCOMPARE(view.visualRect(model.index(3)).width(), view.visualRect(longIndex).width());
}

// QTEST_MAIN supplies main(), which creates the application object and runs every private slot
// above.
QTEST_MAIN(TstClQor)
#include "tst_cl_qor.moc"
