#pragma once
// The demo's supplier NF-e 7401 (Boa Vista, db/demo) as another document of the same supplier: another
// number with a key of its own, its two items repeated to `itens` items (each copy with the supplier's
// code "BV-RC40-k" / "BV-SM25-k" when asked, else the demo's codes), its totals, bill and payment
// multiplied by the copies; listed on the "Importação XML" tab as the demo's is, its XML downloaded and
// the operation confirmed. Header only: the user links kavro_core.
#include "core/U_Utilitarios_Digitos.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace kavro::test {

struct NFeDemo {
    QString chave, xml;
};

// The demo's document as the demo installs it.
inline NFeDemo nfeDemo7401(const db::Database& db)
{
    NFeDemo d;
    db::Query q(db);
    q.sql() << "SELECT M.CHAVE, X.ARQUIVO_XML FROM KAVRO_FIS.MDE_CONSULTARETORNO M"
            << "  JOIN KAVRO_FIS.MDE_XMLNFE X ON X.ID_MDECONSULTARETORNO = M.ID_MDECONSULTARETORNO"
            << " WHERE M.CODIGO_EMPRESA = 1 AND M.NNF = 7401 AND M.CNPJ_EMITENTE = '22333444000181'";
    q.open();
    if (!q.eof()) {
        d.chave = q.fieldByName(QStringLiteral("CHAVE")).asString();
        d.xml = q.fieldByName(QStringLiteral("ARQUIVO_XML")).asString();
    }
    return d;
}

namespace nfedemo {

// Every amount between `inicio` and `fim` multiplied by `fator`, its decimals kept.
inline void multiplicaValores(QString& xml, const QString& inicio, const QString& fim, int fator)
{
    const qsizetype de = xml.indexOf(inicio), ate = xml.indexOf(fim, de);
    if (de < 0 || ate < 0 || fator == 1)
        return;
    const QString parte = xml.mid(de, ate - de);
    static const QRegularExpression numero(QStringLiteral(">(\\d+)\\.(\\d+)<"));
    QString saida;
    qsizetype ultimo = 0;
    for (auto it = numero.globalMatch(parte); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int casas = int(m.capturedLength(2));
        QString texto = QString::number((m.captured(1) + m.captured(2)).toLongLong() * fator).rightJustified(casas + 1, u'0');
        texto.insert(texto.size() - casas, QLatin1Char('.'));
        saida += parte.mid(ultimo, m.capturedStart() - ultimo) + QLatin1Char('>') + texto + QLatin1Char('<');
        ultimo = m.capturedEnd();
    }
    saida += parte.mid(ultimo);
    xml.replace(de, ate - de, saida);
}

} // namespace nfedemo

// The demo's document as number `numero` of `itens` items (an even number).
inline NFeDemo nfeDemoComoNumero(const NFeDemo& demo, int numero, int itens, bool codigosProprios)
{
    NFeDemo d;
    const QString cnf = QString::number(numero).rightJustified(8, u'0');
    d.chave = demo.chave.left(25) + QString::number(numero).rightJustified(9, u'0') + demo.chave.mid(34, 1) + cnf;
    d.chave += QString::number(core::calculaDigitoModulo(d.chave, 11));
    QString xml = demo.xml;
    xml.replace(demo.chave, d.chave);
    xml.replace(QStringLiteral("<nNF>7401</nNF>"), QStringLiteral("<nNF>%1</nNF>").arg(numero));
    xml.replace(QStringLiteral("<nFat>7401</nFat>"), QStringLiteral("<nFat>%1</nFat>").arg(numero));
    xml.replace(QRegularExpression(QStringLiteral("<cNF>\\d+</cNF>")), QStringLiteral("<cNF>%1</cNF>").arg(cnf));
    xml.replace(QRegularExpression(QStringLiteral("<cDV>\\d</cDV>")), QStringLiteral("<cDV>%1</cDV>").arg(d.chave.right(1)));
    const qsizetype inicio = xml.indexOf(QStringLiteral("<det ")), fim = xml.lastIndexOf(QStringLiteral("</det>")) + 6;
    const QStringList dets = xml.mid(inicio, fim - inicio).split(QStringLiteral("</det>"), Qt::SkipEmptyParts);
    static const QRegularExpression nItem(QStringLiteral("nItem=\"\\d+\"")), cProd(QStringLiteral("<cProd>([^<]*)</cProd>"));
    QString novos;
    for (int i = 0; i < itens; ++i) {
        QString det = dets.at(i % dets.size()) + QStringLiteral("</det>");
        det.replace(nItem, QStringLiteral("nItem=\"%1\"").arg(i + 1));
        if (codigosProprios)
            det.replace(cProd, QStringLiteral("<cProd>\\1-%1</cProd>").arg(i / dets.size() + 1));
        novos += det;
    }
    xml.replace(inicio, fim - inicio, novos);
    const int copias = itens / int(dets.size());
    for (const char* parte : {"total", "vol", "cobr", "pag"})
        nfedemo::multiplicaValores(xml, QStringLiteral("<%1>").arg(QLatin1String(parte)), QStringLiteral("</%1>").arg(QLatin1String(parte)), copias);
    d.xml = xml;
    return d;
}

// The document listed as the demo's is (its row, XML and confirmation copied), `numero` its row's id.
inline void listaComoDemo(const db::Database& db, const NFeDemo& demo, const NFeDemo& d, int numero, int copias)
{
    auto executa = [&db](const char* sql, std::initializer_list<std::pair<const char*, QVariant>> valores) {
        db::Query q(db);
        q.sql() << QString::fromLatin1(sql);
        for (const auto& [nome, valor] : valores)
            q.paramByName(nome).setValue(valor);
        q.execSql();
    };
    db::inTransaction(db, [&] {
        executa("INSERT INTO KAVRO_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CODIGO_EMPRESA, NSU, HANDLE, CHAVE, DHEMI, TIPO_CONSULTA,"
                " SERIE, NNF, SITUACAO_NFE, VALOR_TOTAL, CNPJ_EMITENTE, NOME_EMITENTE, CIENCIAOPERACAO_CONFIRMADA, XML_DOWNLOAD,"
                " ARQUIVO_XML_INVALIDO, DATA_HORA_CRIACAO, CHAVE_IMPORTADAMANUAL, IGNORAR_IMPORTACAO, ORIGEM_XML)"
                " SELECT :ID, CODIGO_EMPRESA, :ID, :HANDLE, :CHAVE, DHEMI, TIPO_CONSULTA, SERIE, :NNF, SITUACAO_NFE, VALOR_TOTAL * :COPIAS,"
                " CNPJ_EMITENTE, NOME_EMITENTE, CIENCIAOPERACAO_CONFIRMADA, XML_DOWNLOAD, ARQUIVO_XML_INVALIDO, DATA_HORA_CRIACAO,"
                " CHAVE_IMPORTADAMANUAL, IGNORAR_IMPORTACAO, ORIGEM_XML FROM KAVRO_FIS.MDE_CONSULTARETORNO WHERE CHAVE = :DEMO",
                {{"ID", numero}, {"HANDLE", QString::number(numero)}, {"CHAVE", d.chave}, {"NNF", d.chave.mid(25, 9).toInt()},
                 {"COPIAS", copias}, {"DEMO", demo.chave}});
        executa("INSERT INTO KAVRO_FIS.MDE_XMLNFE (ID_XMLNFE, CHAVE, ID_MDECONSULTARETORNO, TIPO_CONSULTA, ARQUIVO_XML)"
                " VALUES (:ID, :CHAVE, :ID, 'NFE', :XML)",
                {{"ID", numero}, {"CHAVE", d.chave}, {"XML", d.xml}});
        executa("INSERT INTO KAVRO_NFE.HISTORICO_MANIFESTO (CHAVE_ACESSO, DATA_EVENTO, EVENTO, USUARIO)"
                " SELECT :CHAVE, DATA_EVENTO, EVENTO, USUARIO FROM KAVRO_NFE.HISTORICO_MANIFESTO WHERE CHAVE_ACESSO = :DEMO",
                {{"CHAVE", d.chave}, {"DEMO", demo.chave}});
    });
}

} // namespace kavro::test
