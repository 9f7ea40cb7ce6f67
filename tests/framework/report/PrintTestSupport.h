#pragma once
// Helpers of the print-form, listing and preview tests: a small grid of inbound invoices, the text of
// a PDF (pdftotext -layout), the cells of a written workbook (unzip -p).
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardItemModel>
#include <QString>
#include <QXmlStreamReader>
#include <memory>

namespace kavro::framework::test {

// CNPJ (text of digits), company, value (a number, right-aligned by the model), date of issue.
inline std::unique_ptr<QStandardItemModel> modeloNotas()
{
    auto model = std::make_unique<QStandardItemModel>(0, 4);
    model->setHorizontalHeaderLabels({QStringLiteral("CNPJ"), QStringLiteral("Fornecedor"), QStringLiteral("Valor"),
                                      QStringLiteral("Emissão")});
    struct Linha {
        const char* cnpj;
        const char* fornecedor;
        double valor;
        QDate emissao;
    };
    const Linha linhas[] = {
        {"01234567000189", "Frigorífico Boi Gordo Ltda", 1234.5, QDate(2024, 3, 5)},
        {"00987654000121", "Transportes Serra Azul", 87.25, QDate(2024, 3, 6)},
        {"11222333000181", "Embalagens do Sul S.A.", 100000, QDate(2024, 3, 7)},
    };
    for (const Linha& l : linhas) {
        QList<QStandardItem*> row;
        row << new QStandardItem(QString::fromUtf8(l.cnpj)) << new QStandardItem(QString::fromUtf8(l.fornecedor));
        auto* valor = new QStandardItem;
        valor->setData(l.valor, Qt::EditRole);
        valor->setData(int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
        row << valor;
        auto* emissao = new QStandardItem;
        emissao->setData(l.emissao, Qt::EditRole);
        row << emissao;
        model->appendRow(row);
    }
    model->setHeaderData(2, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter), Qt::TextAlignmentRole);
    return model;
}

// The PDF's text laid out as on the page; empty when pdftotext is missing.
inline QString textoPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline int paginasPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    return -1;
}

inline QByteArray entradaZip(const QString& zip, const QString& entry)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, entry});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

struct Celula {
    QString tipo;     // the cell's t attribute: "s" shared string, "b" boolean, "" number
    QString estilo;   // the s attribute (a date carries a number format)
    QString valor;    // the text of a string cell, the number otherwise
};

// The cells of the first worksheet by reference ("A1"), shared strings resolved.
inline QHash<QString, Celula> celulasPlanilha(const QString& xlsx)
{
    QStringList compartilhadas;
    {
        QXmlStreamReader xml(entradaZip(xlsx, QStringLiteral("xl/sharedStrings.xml")));
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
                compartilhadas << QString();
            else if (xml.isStartElement() && xml.name() == QLatin1String("t") && !compartilhadas.isEmpty())
                compartilhadas.last() += xml.readElementText();
        }
    }
    QHash<QString, Celula> celulas;
    QXmlStreamReader xml(entradaZip(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    Celula atual;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value(QLatin1String("r")).toString();
            atual = {xml.attributes().value(QLatin1String("t")).toString(),
                     xml.attributes().value(QLatin1String("s")).toString(), QString()};
        } else if (xml.isStartElement() && xml.name() == QLatin1String("v")) {
            atual.valor = xml.readElementText();
            if (atual.tipo == QLatin1String("s"))
                atual.valor = compartilhadas.value(atual.valor.toInt());
            celulas.insert(ref, atual);
        }
    }
    return celulas;
}

// Keeps a copy of a produced file for a look by eye when KAVRO_TEST_OUTPUT_DIR names a folder.
inline void guardaParaInspecao(const QString& arquivo, const QString& nome)
{
    const QString pasta = qEnvironmentVariable("KAVRO_TEST_OUTPUT_DIR");
    if (pasta.isEmpty())
        return;
    const QString destino = QDir(pasta).filePath(nome);
    QFile::remove(destino);
    QFile::copy(arquivo, destino);
}

} // namespace kavro::framework::test
