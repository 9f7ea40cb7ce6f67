/*
 * Builds the SQL that lists and writes the documents an inbound invoice refers to, and checks a
 * row of that list before it is stored. The list is a union of sources, each described by its
 * joins, condition and column expressions and rendered in one fixed column order. A new row takes
 * its defaults from NotaDosDocumentos, a snapshot of the edited invoice. On post,
 * verificaDocumentoRelacionado turns what was typed into keys, sets TIPO and the links, then
 * checks the apportioned values and, for typed producer invoices, the access key. A refusal there
 * shows a message and throws Abort, so the order of the checks decides which message the user
 * sees. A shipping list takes another path: its outgoing invoices are inserted directly, without
 * the grid row.
 */
#include "inbound/vinculos/DocumentosRelacionados.h"

#include "core/U_KAVRO_ChaveAcesso.h"
#include "core/U_KAVRO_Sessao.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"

#include <QRegularExpression>
#include <cmath>

namespace kavro::inbound {

namespace {

// The list's columns in order; each source gives an expression for those it knows (NULL otherwise).
const char* const kColunasDocRel[] = {
    "TIPO", "ESPECIE", "SERIE", "NUMERO_DOCUMENTO", "DATA_EMISSAO", "DATA_ENTRADA", "CLIENTE_FORNECEDOR", "VALOR_TOTAL",
    "ID_NOTA_ENTRADA_DOCUMENTOS", "CODIGO_FORNECEDOR", "CODIGO_ENTIDADE", "DESCRICAO_FORNECEDOR", "ID_RECEBIMENTO_GADO",
    "ID_NOTA_FISCAL_PRODUTOR", "SEQUENCIAL_NOTA_ENTRADA", "SEQUENCIAL_NOTA_SAIDA", "NOTA_ENTRADA_RELACIONADA",
    "NOTA_SAIDA_RELACIONADA", "SEQUENCIAL_ROMANEIO", "VALOR_FRETE", "CHAVE_ACESSO", "VALOR_RATEIO", "NP_MODELO_DOCUMENTO_FISCAL",
    "NP_ID_PROPRIEDADE_RURAL", "DESC_PROPRIEDADE_RURAL", "NP_ID_ENTIDADE", "ID_CTE"};

// One branch of the union. The expressions may use just the aliases that `de` introduces, and `de`
// must give KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS the alias D, because the common columns and the
// WHERE written by selectFonteDocRel refer to it.
struct FonteDocRel {
    QStringList de;                           // FROM and joins
    QString onde;                             // the source's own condition
    std::map<QString, QString> expressoes;    // column -> expression
};

// The SQL expression for TIPO: an inconsistent row ('I') is labelled as such whichever source
// shows it, while a NULL TIPO falls to ELSE and gets the source's own label. The label is placed
// between SQL quotes unescaped, so it must not contain an apostrophe.
QString rotuloDocRel(const char* rotulo)
{
    return QStringLiteral("CASE WHEN D.TIPO = 'I' THEN 'Inconsistência' ELSE '%1' END").arg(QString::fromUtf8(rotulo));
}

// The columns every source takes from the row itself.
std::map<QString, QString> comunsDocRel()
{
    // These are defaults that a source may override by giving the same key. VALOR_FRETE and
    // VALOR_TOTAL start as 0 rather than NULL, so a source without a freight or a total still
    // yields a number.
    return {{"ID_NOTA_ENTRADA_DOCUMENTOS", "D.ID_NOTA_ENTRADA_DOCUMENTOS"},
            {"SEQUENCIAL_NOTA_ENTRADA", "D.SEQUENCIAL_NOTA_ENTRADA"},
            {"NOTA_ENTRADA_RELACIONADA", "D.NOTA_ENTRADA_RELACIONADA"},
            {"NOTA_SAIDA_RELACIONADA", "D.NOTA_SAIDA_RELACIONADA"},
            {"ID_NOTA_FISCAL_PRODUTOR", "D.ID_NOTA_FISCAL_PRODUTOR"},
            {"ID_RECEBIMENTO_GADO", "D.ID_RECEBIMENTO_GADO"},
            {"SEQUENCIAL_ROMANEIO", "D.SEQUENCIAL_ROMANEIO"},
            {"VALOR_RATEIO", "NVL(D.VALOR_RATEIO, 0)"},
            {"VALOR_FRETE", "0"},
            {"VALOR_TOTAL", "0"},
            {"NP_MODELO_DOCUMENTO_FISCAL", "D.NP_MODELO_DOCUMENTO_FISCAL"},
            {"NP_ID_PROPRIEDADE_RURAL", "D.NP_ID_PROPRIEDADE_RURAL"},
            {"NP_ID_ENTIDADE", "D.NP_ID_ENTIDADE"},
            {"ID_CTE", "D.ID_CTE"}};
}

// A column a source does not know, typed, so that the union's branches agree on every backend.
QString nuloDocRel(const QString& coluna)
{
    // Text columns get a bare NULL. A new text column in kColunasDocRel has to be added here too,
    // or it falls through to the numeric cast at the end and disagrees with the branches that
    // return text for it.
    static const QStringList textos = {"TIPO", "ESPECIE", "SERIE", "CLIENTE_FORNECEDOR", "CODIGO_FORNECEDOR", "DESCRICAO_FORNECEDOR",
                                       "CHAVE_ACESSO", "DESC_PROPRIEDADE_RURAL"};
    if (textos.contains(coluna))
        return QStringLiteral("NULL");
    // Dates are recognised by the prefix of their name alone: DATA_ENTRADA, which the source of
    // documents not found leaves out, becomes a typed NULL date here.
    if (coluna.startsWith(QLatin1String("DATA_")))
        return QStringLiteral("CAST(NULL AS DATE)");
    return QStringLiteral("CAST(NULL AS NUMERIC)");
}

// Renders one source as a SELECT with the full column list. The branches match because the loop
// follows kColunasDocRel and not the source's own map, whose order is alphabetical.
QStringList selectFonteDocRel(const FonteDocRel& f)
{
    // The common columns go in first and the source's expressions overwrite them. The outgoing
    // source, for example, replaces NVL(D.VALOR_RATEIO, 0) with 0, and the producer source without
    // a receipt replaces the row's own ID_RECEBIMENTO_GADO.
    std::map<QString, QString> e = comunsDocRel();
    for (const auto& [c, x] : f.expressoes)
        e[c] = x;
    QStringList colunas;
    // A union pairs columns by position, so the sequence here must be the same for all sources. An
    // expression whose key is not in kColunasDocRel is left out without any error.
    for (const char* c : kColunasDocRel) {
        const auto it = e.find(QLatin1String(c));
        colunas << (it == e.end() ? nuloDocRel(QLatin1String(c)) : it->second) + QLatin1Char(' ') + QLatin1String(c);
    }
    QStringList sql{QStringLiteral("SELECT /*PRG #1754*/ ") + colunas.join(QStringLiteral(", "))};
    sql << f.de;
    // The condition is appended after AND without brackets. A source whose condition has OR at its
    // top level must bracket it itself, otherwise the OR would let in rows of other invoices.
    sql << QStringLiteral(" WHERE D.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada AND ") + f.onde;
    return sql;
}

// Sources that show a document of the system: not a hand-typed producer invoice, not a CT-e.
const QString kNaoDigitadaDocRel = QStringLiteral("D.NP_NUMERO_NOTA_FISCAL_PRODUTOR IS NULL AND (D.TIPO IS NULL OR D.TIPO <> 'C')");

// Describes the branches of the list. Their conditions and inner joins decide which of them shows
// a row, so a change to one condition has to be weighed against the others, or a row may appear
// twice or vanish from the list.
std::vector<FonteDocRel> fontesDocRel()
{
    // Shared by the client and supplier branches of a related inbound invoice, which add just the
    // partner's columns (and the freight, for suppliers).
    const std::map<QString, QString> entrada = {
        {"TIPO", rotuloDocRel("Entrada")}, {"ESPECIE", "N.ESPECIE"}, {"SERIE", "N.SERIE"}, {"NUMERO_DOCUMENTO", "N.NOTA_ENTRADA"},
        {"DATA_EMISSAO", "N.DATA_EMISSAO"}, {"DATA_ENTRADA", "N.DATA_ENTRADA"}, {"VALOR_TOTAL", "N.VALOR_TOTAL"},
        {"CHAVE_ACESSO", "NF.CHAVE_ACESSO"}};
    // The inner join drops rows without a related inbound invoice. The electronic invoice is
    // joined with LEFT JOIN, so an invoice that has none is still listed, with a NULL access key.
    const QStringList deEntrada{
        "  FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D",
        "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = D.NOTA_ENTRADA_RELACIONADA",
        "  LEFT JOIN KAVRO_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"};
    std::vector<FonteDocRel> fontes;

    // Inbound invoices from a client: the inner join on CODIGO_CLIENTE leaves out those without
    // one, which the supplier branch picks up through CODIGO_FORNECEDOR.
    FonteDocRel cliente{deEntrada, kNaoDigitadaDocRel, entrada};
    cliente.de << "  JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE";
    cliente.expressoes["CLIENTE_FORNECEDOR"] = "C.RAZAO_SOCIAL";
    cliente.expressoes["CODIGO_FORNECEDOR"] = "C.CGC";
    fontes.push_back(cliente);

    // Inbound invoices from a supplier. VALOR_FRETE depends on the edited invoice and not on the
    // related one, so all rows of this branch carry the same figure and adding it over the rows
    // would multiply it. EXISTS counts a purchase order once even when it was delivered on several
    // of the related invoices.
    FonteDocRel fornecedor{deEntrada, kNaoDigitadaDocRel, entrada};
    fornecedor.de << "  JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR";
    fornecedor.expressoes["CLIENTE_FORNECEDOR"] = "F.RAZAO_SOCIAL";
    fornecedor.expressoes["CODIGO_FORNECEDOR"] = "F.CGC";
    // the freight of the purchase orders delivered on any inbound invoice this invoice refers to
    fornecedor.expressoes["VALOR_FRETE"] =
        "(SELECT NVL(SUM(OC.FRETE), 0) FROM KAVRO_MAT.ORDEM_COMPRA OC"
        " WHERE EXISTS (SELECT 1 FROM KAVRO_MAT.ORDEM_COMPRA_ENTREGUE E"
        "                 JOIN KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D2 ON D2.NOTA_ENTRADA_RELACIONADA = E.SEQUENCIAL_NOTA_ENTRADA"
        "                WHERE D2.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA"
        "                  AND E.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA AND E.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA))";
    fontes.push_back(fornecedor);

    // Outgoing invoices. The partner may be a supplier or a client, so both are joined with LEFT
    // JOIN and NVL prefers the supplier. An outgoing invoice has no entry date here, so the issue
    // date fills both date columns. The shipping list stored on the row wins over the invoice's
    // own, which matters after insereNotasRomaneio has stored a master list.
    FonteDocRel saida{{"  FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D",
                       "  JOIN KAVRO_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = D.NOTA_SAIDA_RELACIONADA",
                       "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NS.CODIGO_FORNECEDOR",
                       "  LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = NS.CODIGO_CLIENTE",
                       "  LEFT JOIN KAVRO_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL",
                       "  LEFT JOIN KAVRO_VEN.PEDIDO P ON P.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"},
                      kNaoDigitadaDocRel,
                      {{"TIPO", rotuloDocRel("Saída")}, {"ESPECIE", "NS.ESPECIE"}, {"SERIE", "NS.SERIE"},
                       {"NUMERO_DOCUMENTO", "NS.NOTA_SAIDA"}, {"DATA_EMISSAO", "NS.DATA_EMISSAO"}, {"DATA_ENTRADA", "NS.DATA_EMISSAO"},
                       {"VALOR_TOTAL", "NS.VALOR_TOTAL"}, {"CLIENTE_FORNECEDOR", "NVL(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL)"},
                       {"CODIGO_FORNECEDOR", "NVL(F.CGC, C.CGC)"}, {"SEQUENCIAL_NOTA_SAIDA", "NS.SEQUENCIAL_NOTA_SAIDA"},
                       {"SEQUENCIAL_ROMANEIO", "NVL(D.SEQUENCIAL_ROMANEIO, NS.SEQUENCIAL_ROMANEIO)"},
                       {"VALOR_FRETE", "NVL(P.VALOR_FRETE_PAGAR, 0)"}, {"VALOR_RATEIO", "0"}, {"CHAVE_ACESSO", "NF.CHAVE_ACESSO"}}};
    fontes.push_back(saida);

    // Shared by the two producer-invoice branches. Both must define the alias R, since VALOR_FRETE
    // reads the cattle receipt through it.
    const std::map<QString, QString> produtor = {
        {"TIPO", rotuloDocRel("Recebimento")}, {"ESPECIE", "NFP.ESPECIE"}, {"SERIE", "NFP.SERIE"},
        {"NUMERO_DOCUMENTO", "NFP.NUMERO_NOTA"}, {"DATA_EMISSAO", "NFP.DATA_EMISSAO"}, {"DATA_ENTRADA", "NFP.DATA_EMISSAO"},
        {"VALOR_TOTAL", "NFP.VALOR_TOTAL"}, {"CLIENTE_FORNECEDOR", "F.RAZAO_SOCIAL"}, {"CODIGO_FORNECEDOR", "F.CGC"},
        {"CHAVE_ACESSO", "NFP.CHAVE_ACESSO"}, {"VALOR_FRETE", "NVL(R.VALOR_FRETE, 0)"}};
    // Producer invoice whose row names no cattle receipt: one is looked up through the cattle
    // purchase order. MIN keeps it to a single receipt, so an order with receipts 40 and 52 gives
    // one row, with 40, instead of two.
    FonteDocRel semRecebimento{{"  FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D",
                                "  JOIN KAVRO_PEC.NOTA_FISCAL_PRODUTOR NFP ON NFP.ID_NOTA_FISCAL_PRODUTOR = D.ID_NOTA_FISCAL_PRODUTOR",
                                "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.ID_ENTIDADE = NFP.ID_ENTIDADE",
                                "  LEFT JOIN KAVRO_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = (SELECT MIN(R2.ID_RECEBIMENTO_GADO)",
                                "       FROM KAVRO_PEC.RECEBIMENTO_GADO R2 WHERE R2.ID_ORDEM_COMPRA_GADO = NFP.ID_ORDEM_COMPRA_GADO)"},
                               kNaoDigitadaDocRel + " AND D.ID_RECEBIMENTO_GADO IS NULL", produtor};
    // Shows the receipt that was looked up, as the row's own column is NULL in this branch.
    semRecebimento.expressoes["ID_RECEBIMENTO_GADO"] = "R.ID_RECEBIMENTO_GADO";
    fontes.push_back(semRecebimento);
    // Producer invoice whose row names its receipt. The inner join drops rows with a NULL
    // ID_RECEBIMENTO_GADO, which belong to the previous branch, so no row comes out of both.
    FonteDocRel comRecebimento{{"  FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D",
                                "  JOIN KAVRO_PEC.NOTA_FISCAL_PRODUTOR NFP ON NFP.ID_NOTA_FISCAL_PRODUTOR = D.ID_NOTA_FISCAL_PRODUTOR",
                                "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.ID_ENTIDADE = NFP.ID_ENTIDADE",
                                "  JOIN KAVRO_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = D.ID_RECEBIMENTO_GADO"},
                               kNaoDigitadaDocRel, produtor};
    fontes.push_back(comRecebimento);

    // Rows linked to no document of the system: they show the data stored on the row itself, with
    // a text saying that the document was not found. The links must be NULL here, which is one
    // reason why the insert and update turn a 0 link into NULL. 'P' is excluded by TIPO as well,
    // because a 'P' row without a number would pass kNaoDigitadaDocRel and show up here besides
    // the next branch.
    fontes.push_back({{"  FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D"},
                      kNaoDigitadaDocRel +
                          " AND (D.TIPO IS NULL OR D.TIPO <> 'P') AND D.NOTA_ENTRADA_RELACIONADA IS NULL"
                          " AND D.NOTA_SAIDA_RELACIONADA IS NULL AND D.ID_NOTA_FISCAL_PRODUTOR IS NULL",
                      {{"TIPO", rotuloDocRel("Recebimento")}, {"ESPECIE", "D.MODELO"}, {"SERIE", "D.SERIE"},
                       {"NUMERO_DOCUMENTO", "D.NUMERO_DOCUMENTO"}, {"DATA_EMISSAO", "D.DATA_EMISSAO"},
                       {"CHAVE_ACESSO", "D.CHAVE_ACESSO"},
                       {"DESCRICAO_FORNECEDOR", "CASE WHEN D.MODELO = 'NFP' THEN 'NFP não encontrada' ELSE 'nfe não encontrada' END"}}});

    // Producer invoices typed by hand, read from the NP_ columns. An inconsistent row belongs here
    // only when it has a typed number; without one it is left to the branches using
    // kNaoDigitadaDocRel, which ask for that number to be NULL. No total is stored for such a row,
    // so its apportioned value stands in VALOR_TOTAL.
    fontes.push_back({{"  FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D",
                       "  LEFT JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = D.NP_ID_ENTIDADE",
                       "  LEFT JOIN KAVRO_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = D.NP_ID_PROPRIEDADE_RURAL"},
                      "(D.TIPO = 'P' OR (D.TIPO = 'I' AND D.NP_NUMERO_NOTA_FISCAL_PRODUTOR IS NOT NULL))",
                      {{"TIPO", rotuloDocRel("Nota Fiscal Produtor")}, {"ESPECIE", "D.NP_ESPECIE"}, {"SERIE", "D.NP_SERIE"},
                       {"NUMERO_DOCUMENTO", "D.NP_NUMERO_NOTA_FISCAL_PRODUTOR"}, {"DATA_EMISSAO", "D.NP_DATA_EMISSAO"},
                       {"DATA_ENTRADA", "D.NP_DATA_EMISSAO"}, {"CLIENTE_FORNECEDOR", "E.NOME"}, {"CODIGO_FORNECEDOR", "E.CPF_CNPJ"},
                       {"CODIGO_ENTIDADE", "E.CODIGO_ENTIDADE"}, {"VALOR_TOTAL", "NVL(D.VALOR_RATEIO, 0)"},
                       {"CHAVE_ACESSO", "D.NP_CHAVE_ACESSO"}, {"DESC_PROPRIEDADE_RURAL", "PR.DESCRICAO"}}});

    // The partner of a CT-e is taken from the edited invoice itself: N is joined through
    // D.SEQUENCIAL_NOTA_ENTRADA, not through the related-invoice link as in the first branches.
    fontes.push_back({{"  FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D", "  JOIN KAVRO_FIS.CTE CT ON CT.ID_CTE = D.ID_CTE",
                       "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA",
                       "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR",
                       "  LEFT JOIN KAVRO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE"},
                      "D.TIPO = 'C'",
                      {{"TIPO", "'CT-e'"}, {"ESPECIE", "CT.ESPECIE"}, {"SERIE", "CT.SERIE"}, {"NUMERO_DOCUMENTO", "CT.NUMERO_DOCUMENTO"},
                       {"DATA_EMISSAO", "CT.DATA_EMISSAO"}, {"DATA_ENTRADA", "CT.DATA_EMISSAO"},
                       {"VALOR_TOTAL", "CT.VALOR_PRESTACAO_SERVICO_TOTAL"}, {"CLIENTE_FORNECEDOR", "NVL(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL)"},
                       {"CODIGO_FORNECEDOR", "NVL(F.CGC, C.CGC)"}, {"CHAVE_ACESSO", "CT.CHAVE_ACESSO"}}});
    return fontes;
}

// Text made of blanks counts as missing, just like NULL.
bool vazioDocRel(const db::Field& f)
{
    return f.isNull() || f.asString().trimmed().isEmpty();
}

// The access key as the mask "99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_" shows it: the
// digits placed in the mask, the separators not stored.
QString chaveMascaradaDocRel(const QString& chave)
{
    // The mask has 44 places for digits: 2 + 4 + 14 + 2 + 3 + 9 + 9 + 1.
    static const QString mascara = QStringLiteral("99-9999-99.999.999/9999-99-99-999-999999999-999999999-9");
    // Without this an empty key would be shown as a row of underscores and separators.
    if (chave.isEmpty())
        return chave;
    // Places beyond the end of the key show an underscore and characters beyond the last place are
    // dropped. The key "3512" starts as "35-12__-__.___", the 1 and 2 falling into the second
    // group.
    QString texto;
    int i = 0;
    for (const QChar c : mascara) {
        if (c == QLatin1Char('9'))
            texto += i < chave.size() ? chave.at(i++) : QLatin1Char('_');
        else
            texto += c;
    }
    return texto;
}

// Does not return: callers rely on the throw and go straight on to code that assumes the check
// passed.
void recusaDocRel(const QString& texto)
{
    ui::dialogs().information(texto);
    throw Abort();
}

} // namespace

// Code and label of the kinds of related documents. The codes are compared literally elsewhere:
// "NP" in novoDocumentoRelacionado and verificaDocumentoRelacionado, "NE" and "NS" in
// telaTipoDocumentos. The list is static, so the returned reference stays valid.
const std::vector<TipoDocumentoRelacionado>& tiposDocumentosRelacionados()
{
    static const std::vector<TipoDocumentoRelacionado> tipos = {
        {"NE", "Nota Entrada"}, {"NS", "Nota Saída"}, {"RG", "Recebimento de Gado"}, {"NP", "Nota Fiscal Produtor"}, {"CT", "CT-e"}};
    return tipos;
}

// Joins the sources into one statement. All branches use the same parameter name,
// :sequencial_nota_entrada, and the column names of the result come from the first branch.
QStringList sqlDocumentosRelacionados()
{
    QStringList sql;
    const std::vector<FonteDocRel> fontes = fontesDocRel();
    // UNION ALL keeps the rows as they come, without comparing them; nothing here removes
    // duplicates, so it is the sources' conditions that must keep a row from appearing twice.
    for (size_t i = 0; i < fontes.size(); ++i) {
        if (i > 0)
            sql << QStringLiteral("UNION ALL");
        sql << selectFonteDocRel(fontes[i]);
    }
    // The ninth column is ID_NOTA_ENTRADA_DOCUMENTOS, so rows come in the order of their ids. A
    // column inserted before it in kColunasDocRel would silently change the sort.
    sql << QStringLiteral(" ORDER BY 9");
    return sql;
}

// Attaches the calculated description and the display formats to the list's query. Since the
// formats are set by the afterOpen handler, this has to run before the query is opened.
void preparaDocumentosRelacionados(db::Query& lista)
{
    lista.addCalculatedField(QStringLiteral("DESCRICAO_NOTA"), db::FieldType::String, 60);
    lista.onCalcFields = [](db::Query& q) {
        // The text stays empty for rows that are not linked to a producer invoice. For number 1234
        // it is "1234 - " followed by the issue date as dd/MM/yyyy.
        QString texto;
        if (!q.fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).isNull())
            texto = q.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString() + QStringLiteral(" - ") +
                    q.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate().toString(QStringLiteral("dd/MM/yyyy"));
        q.fieldByName(QStringLiteral("DESCRICAO_NOTA")).setValue(texto);
    };
    // Fields are searched with findField and skipped when missing, so a query lacking one of these
    // columns still opens.
    lista.afterOpen = [](db::Query& q) {
        for (const char* campo : {"VALOR_TOTAL", "VALOR_FRETE", "VALOR_RATEIO"})
            if (db::Field* f = q.findField(QLatin1String(campo)))
                f->displayFormat = QStringLiteral("0.00");
        // Only the shown text is masked. The stored key has to stay without separators, since
        // verificaProdutorDigitado cuts the CNPJ out of it by position.
        if (db::Field* chave = q.findField(QStringLiteral("CHAVE_ACESSO")))
            chave->onGetText = [](const db::Field& f, bool) { return chaveMascaradaDocRel(f.asString()); };
    };
}

// The statements that write the list's rows back. The list shows typed producer data under general
// names such as ESPECIE, SERIE and CHAVE_ACESSO, and these statements carry them back to the NP_
// columns.
void preparaUpdDocumentosRelacionados(db::UpdateSQL& upd)
{
    // A link of 0 is stored as NULL: verificaDocumentoRelacionado writes 0 into the link that does
    // not apply. The NP_ columns are filled for TIPO 'P' alone; for other kinds the general fields
    // hold data of the linked document, which must not be copied onto the row.
    upd.insertSQL() = QStringList{
        "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,",
        "  NOTA_ENTRADA_RELACIONADA, NOTA_SAIDA_RELACIONADA, ID_NOTA_FISCAL_PRODUTOR, ID_RECEBIMENTO_GADO, VALOR_RATEIO,",
        "  SEQUENCIAL_ROMANEIO, NP_MODELO_DOCUMENTO_FISCAL, NP_ESPECIE, NP_CHAVE_ACESSO, NP_NUMERO_NOTA_FISCAL_PRODUTOR, NP_SERIE,",
        "  NP_ID_PROPRIEDADE_RURAL, NP_ID_ENTIDADE, NP_DATA_EMISSAO, ID_CTE)",
        " VALUES (:ID_NOTA_ENTRADA_DOCUMENTOS, :SEQUENCIAL_NOTA_ENTRADA, :TIPO,",
        "  CASE WHEN :NOTA_ENTRADA_RELACIONADA = 0 THEN NULL ELSE :NOTA_ENTRADA_RELACIONADA END,",
        "  CASE WHEN :NOTA_SAIDA_RELACIONADA = 0 THEN NULL ELSE :NOTA_SAIDA_RELACIONADA END,",
        "  :ID_NOTA_FISCAL_PRODUTOR, :ID_RECEBIMENTO_GADO, :VALOR_RATEIO, :SEQUENCIAL_ROMANEIO,",
        "  CASE WHEN :TIPO = 'P' THEN :NP_MODELO_DOCUMENTO_FISCAL ELSE NULL END,",
        "  CASE WHEN :TIPO = 'P' THEN :ESPECIE ELSE NULL END,",
        "  CASE WHEN :TIPO = 'P' THEN :CHAVE_ACESSO ELSE NULL END,",
        "  CASE WHEN :TIPO = 'P' THEN :NUMERO_DOCUMENTO ELSE NULL END,",
        "  CASE WHEN :TIPO = 'P' THEN :SERIE ELSE NULL END,",
        "  CASE WHEN :TIPO = 'P' THEN :NP_ID_PROPRIEDADE_RURAL ELSE NULL END,",
        "  CASE WHEN :TIPO = 'P' THEN :NP_ID_ENTIDADE ELSE NULL END,",
        "  CASE WHEN :TIPO = 'P' THEN :DATA_EMISSAO ELSE NULL END,",
        "  :ID_CTE)"};
    // The CASE tests here read the stored TIPO column and not :TIPO, and TIPO itself is not among
    // the updated columns, so the kind of a row is fixed when it is inserted. For other kinds the
    // NP_ columns are set to their own value, that is, left alone.
    upd.modifySQL() = QStringList{
        "UPDATE KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS SET",
        "  NOTA_ENTRADA_RELACIONADA = CASE WHEN :NOTA_ENTRADA_RELACIONADA = 0 THEN NULL ELSE :NOTA_ENTRADA_RELACIONADA END,",
        "  NOTA_SAIDA_RELACIONADA = CASE WHEN :NOTA_SAIDA_RELACIONADA = 0 THEN NULL ELSE :NOTA_SAIDA_RELACIONADA END,",
        "  ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR, ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO,",
        "  VALOR_RATEIO = :VALOR_RATEIO, SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO,",
        "  NP_MODELO_DOCUMENTO_FISCAL = CASE WHEN TIPO = 'P' THEN :NP_MODELO_DOCUMENTO_FISCAL ELSE NP_MODELO_DOCUMENTO_FISCAL END,",
        "  NP_ESPECIE = CASE WHEN TIPO = 'P' THEN :ESPECIE ELSE NP_ESPECIE END,",
        "  NP_CHAVE_ACESSO = CASE WHEN TIPO = 'P' THEN :CHAVE_ACESSO ELSE NP_CHAVE_ACESSO END,",
        "  NP_NUMERO_NOTA_FISCAL_PRODUTOR = CASE WHEN TIPO = 'P' THEN :NUMERO_DOCUMENTO ELSE NP_NUMERO_NOTA_FISCAL_PRODUTOR END,",
        "  NP_SERIE = CASE WHEN TIPO = 'P' THEN :SERIE ELSE NP_SERIE END,",
        "  NP_ID_PROPRIEDADE_RURAL = CASE WHEN TIPO = 'P' THEN :NP_ID_PROPRIEDADE_RURAL ELSE NP_ID_PROPRIEDADE_RURAL END,",
        "  NP_ID_ENTIDADE = CASE WHEN TIPO = 'P' THEN :NP_ID_ENTIDADE ELSE NP_ID_ENTIDADE END,",
        "  NP_DATA_EMISSAO = CASE WHEN TIPO = 'P' THEN :DATA_EMISSAO ELSE NP_DATA_EMISSAO END,",
        "  ID_CTE = :ID_CTE",
        " WHERE ID_NOTA_ENTRADA_DOCUMENTOS = :OLD_ID_NOTA_ENTRADA_DOCUMENTOS"};
    // No delete statement is given here; excluiDocumentoRelacionado removes a row by its id.
    upd.deleteSQL().clear();
}

// Copies what the checks need out of the invoice's dataset, so that they work on one fixed set of
// values. Later edits to the invoice are not seen until this is called again.
NotaDosDocumentos notaDosDocumentos(db::Query& nota, int notaFrete)
{
    NotaDosDocumentos n;
    // A column missing from the dataset gives an empty QVariant, which converts to 0, an empty
    // text or an invalid date instead of failing.
    auto valor = [&nota](const char* campo) {
        const db::Field* f = nota.findField(QLatin1String(campo));
        return f ? f->value() : QVariant();
    };
    n.sequencial = valor("SEQUENCIAL_NOTA_ENTRADA").toDouble();
    n.tipoDocumentos = valor("TIPO_DOCUMENTOS_RELACIONADOS").toString();
    n.rateioManual = valor("RATEIO_MANUAL").toInt();
    n.valorTotal = valor("VALOR_TOTAL").toDouble();
    // The total as the screen shows it, kept for the message of validaValorRateioDocRel; the
    // comparison itself uses valorTotal.
    if (const db::Field* f = nota.findField(QStringLiteral("VALOR_TOTAL")))
        n.valorTotalExibido = f->displayText();
    n.notaFrete = notaFrete;
    n.categoria = valor("SEQUENCIAL_CATEGORIA_ENTRADA").toDouble();
    // Kept as QVariant, like the rural property, because novoDocumentoRelacionado has to tell a
    // missing code from a 0.
    n.codigoFornecedor = valor("CODIGO_FORNECEDOR");
    n.razaoSocialFornecedor = valor("RAZAO_SOCIAL_FORNECEDOR").toString();
    n.propriedadeRural = valor("ID_PROPRIEDADE_RURAL");
    n.descPropriedadeRural = valor("DESC_PROPRIEDADE_RURAL").toString();
    n.emissao = valor("DATA_EMISSAO").toDate();
    return n;
}

// The part of the invoice's total not yet apportioned to its documents, counting the rows already
// in the database; a value typed in the grid but not written is not seen.
double retornaValorPendenteRel(const NotaDosDocumentos& nota)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #1754*/ NVL(SUM(NVL(D.VALOR_RATEIO, 0)), 0) RATEADO FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D"
            << " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(nota.sequencial);
    q.open();
    // Subtracting whole cents avoids the residue of double arithmetic. With a total of 100.00 and
    // two rows of 33.33, 10000 - 6666 leaves 3334, so 33.34 is proposed. When the rows already
    // exceed the total the result is 0, not a negative value.
    const qint64 pendente = emCentavos(nota.valorTotal) - emCentavos(q.field(0).asFloat());
    return pendente > 0 ? double(pendente) / 100.0 : 0.0;
}

// Refuses the row when the apportioned values of the invoice would exceed its total. It reads the
// other rows from the database and this one from the dataset.
void validaValorRateioDocRel(db::Query& doc, const NotaDosDocumentos& nota)
{
    // The row's own stored value is excluded by its id, otherwise an edited row would count twice.
    // With a total of 100.00, other rows of 70.00 and this one changed from 20.00 to 30.00, the
    // sum is exactly 100.00 and passes. A new row already has its id from novoDocumentoRelacionado
    // and takes the same path.
    db::Query q;
    q.sql() << "SELECT /*PRG #1754*/ NVL(SUM(NVL(D.VALOR_RATEIO, 0)), 0) RATEADO FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D"
            << " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
            << "   AND D.ID_NOTA_ENTRADA_DOCUMENTOS <> :ID_NOTA_ENTRADA_DOCUMENTOS";
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(nota.sequencial);
    q.paramByName(QStringLiteral("ID_NOTA_ENTRADA_DOCUMENTOS"))
        .setAsFloat(doc.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_DOCUMENTOS")).asFloat());
    q.open();
    // to the cent: rows that add up to the invoice value pass whatever their double sum
    const qint64 soma = emCentavos(q.field(0).asFloat()) + emCentavos(doc.fieldByName(QStringLiteral("VALOR_RATEIO")).asFloat());
    // Equality passes, as the whole total may be apportioned: 10000 cents against 10000 is
    // accepted, 10001 is refused.
    if (soma > emCentavos(nota.valorTotal)) {
        ui::dialogs().error(QStringLiteral("Atenção! O valor do Rateio dos documentos referenciados de Entrada R$ %1 ultrapassou o valor da "
                                           "nota Fiscal R$ %2! Por Favor Verifique!")
                                .arg(format::formatFloat(QString(), double(soma) / 100.0), nota.valorTotalExibido));
        throw Abort();
    }
}

// Fills the defaults of a row just added to the list. The values are proposals; the checks wait
// for verificaDocumentoRelacionado.
void novoDocumentoRelacionado(db::Query& doc, const NotaDosDocumentos& nota)
{
    // The id is drawn when the row is created, not when it is posted, because
    // validaValorRateioDocRel needs it to leave the row out of the sum. A row that is then
    // cancelled leaves a gap in the sequence.
    doc.fieldByName(QStringLiteral("ID_NOTA_ENTRADA_DOCUMENTOS"))
        .setAsFloat(core::proximoValorSequencia(QStringLiteral("kavro_mat.sq_nota_entrada_documentos")));
    // Proposes what is left of the invoice's total. It may be 0 when nothing is left, and then the
    // check on posting asks for a value.
    if (nota.rateioManual == 1)
        doc.fieldByName(QStringLiteral("VALOR_RATEIO")).setAsFloat(retornaValorPendenteRel(nota));
    if (nota.tipoDocumentos == QLatin1String("NP")) {
        // With this value verificaProdutorDigitado does not ask for an access key; that happens
        // once it is changed to "NFe".
        doc.fieldByName(QStringLiteral("ESPECIE")).setAsString(QStringLiteral("NFP"));
        // Farmer and rural property are proposed together or not at all, since
        // verificaProdutorDigitado accepts a property only when it belongs to the farmer on the
        // row.
        if (nota.codigoFornecedor.isNull() || nota.propriedadeRural.isNull()) {
            for (const char* campo : {"CODIGO_FORNECEDOR", "CLIENTE_FORNECEDOR", "NP_ID_PROPRIEDADE_RURAL", "DESC_PROPRIEDADE_RURAL"})
                doc.fieldByName(QLatin1String(campo)).clear();
        } else {
            doc.fieldByName(QStringLiteral("CODIGO_ENTIDADE")).setValue(nota.codigoFornecedor);
            doc.fieldByName(QStringLiteral("CLIENTE_FORNECEDOR")).setAsString(nota.razaoSocialFornecedor);
            doc.fieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL")).setValue(nota.propriedadeRural);
            doc.fieldByName(QStringLiteral("DESC_PROPRIEDADE_RURAL")).setAsString(nota.descPropriedadeRural);
        }
        doc.fieldByName(QStringLiteral("DATA_EMISSAO")).setAsDate(nota.emissao);
        // Set here because the checks on posting do not assign a TIPO to a typed producer invoice,
        // and the insert stores the NP_ columns only when it is 'P'.
        doc.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("P"));
        // Filled in advance because verificaProdutorDigitado refuses a row with this field empty.
        doc.fieldByName(QStringLiteral("NP_MODELO_DOCUMENTO_FISCAL")).setAsFloat(4);
    }
}

// Finds the key of the invoice whose number, series and kind were typed on the row. It returns -1
// after showing the reason when there is no match, more than one match, or a match that may not be
// related; the caller then only has to abort.
double sequencial_nota(db::Query& doc, const NotaDosDocumentos& nota, TTipo_Nota tipo_nota)
{
    db::Query q;
    const QString numero = doc.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString().trimmed();
    const QString serie = doc.fieldByName(QStringLiteral("SERIE")).asString().trimmed();
    const QString especie = doc.fieldByName(QStringLiteral("ESPECIE")).asString().trimmed();
    QString tipoTexto;
    if (tipo_nota == TTipo_Nota::tn_Entrada) {
        tipoTexto = QStringLiteral("entrada");
        // a blank partner document matches any partner: the predicate is bound to NULL
        const QString partes = QStringLiteral(
            " WHERE N.NOTA_ENTRADA = :NUMERO AND N.SERIE = :SERIE AND N.ESPECIE = :ESPECIE AND (:CGC IS NULL OR P.CGC = :CGC)");
        // The two halves look for the partner among clients and among suppliers. UNION, unlike
        // UNION ALL, merges an invoice found by both into one row; otherwise the test for more
        // than one match would refuse it as ambiguous.
        q.sql() << "SELECT /*PRG #1754*/ N.SEQUENCIAL_NOTA_ENTRADA CHAVE, N.SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA N"
                << "  JOIN KAVRO_FIN.CLIENTE P ON P.CODIGO_CLIENTE = N.CODIGO_CLIENTE" << partes << "UNION"
                << "SELECT N.SEQUENCIAL_NOTA_ENTRADA CHAVE, N.SITUACAO FROM KAVRO_MAT.NOTA_ENTRADA N"
                << "  JOIN KAVRO_MAT.FORNECEDOR P ON P.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR" << partes;
        // Text that is not a number converts to 0, so it ends in the search for invoice number 0.
        q.paramByName(QStringLiteral("NUMERO")).setAsFloat(numero.toDouble());
        // For an inbound invoice series and kind must match what is on the row: unlike the
        // partner's document, they have no IS NULL alternative in the condition.
        q.paramByName(QStringLiteral("SERIE")).setAsString(serie);
        q.paramByName(QStringLiteral("ESPECIE")).setAsString(especie);
        const QString cgc = doc.fieldByName(QStringLiteral("CODIGO_FORNECEDOR")).asString().trimmed();
        // The type is set explicitly because the value may be NULL, and a NULL alone does not tell
        // which type the parameter has.
        db::Param& pcgc = q.paramByName(QStringLiteral("CGC"));
        pcgc.setDataType(db::FieldType::String);
        pcgc.setValue(cgc.isEmpty() ? QVariant() : QVariant(cgc));
    } else {
        tipoTexto = QStringLiteral("saída");
        const QString romaneio = doc.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asString().trimmed();
        // For an outgoing invoice only the number is compulsory. Shipping list, series and kind
        // narrow the search when they are filled in, and the partner takes no part in it.
        q.sql() << "SELECT /*PRG #1754*/ S.SEQUENCIAL_NOTA_SAIDA CHAVE, S.SITUACAO FROM KAVRO_MAT.NOTA_SAIDA S"
                << " WHERE S.NOTA_SAIDA = :NUMERO"
                << "   AND (:ROMANEIO IS NULL OR S.SEQUENCIAL_ROMANEIO = :ROMANEIO)"
                << "   AND (:SERIE IS NULL OR S.SERIE = :SERIE)"
                << "   AND (:ESPECIE IS NULL OR S.ESPECIE = :ESPECIE)";
        q.paramByName(QStringLiteral("NUMERO")).setAsFloat(numero.toDouble());
        // Binds a blank text as a typed NULL, which makes the ":X IS NULL OR" part of the
        // condition true and so switches that filter off. With a blank SERIE, number 500 is found
        // in any series.
        auto opcional = [&q](const char* nome, const QString& valor, db::FieldType tipo) {
            db::Param& p = q.paramByName(QLatin1String(nome));
            p.setDataType(tipo);
            p.setValue(valor.isEmpty() ? QVariant() : (tipo == db::FieldType::Float ? QVariant(valor.toDouble()) : QVariant(valor)));
        };
        opcional("ROMANEIO", romaneio, db::FieldType::Float);
        opcional("SERIE", serie, db::FieldType::String);
        opcional("ESPECIE", especie, db::FieldType::String);
    }
    q.open();
    if (q.isEmpty()) {
        ui::dialogs().information(QStringLiteral("A nota de %1 informada não foi localizada. Por favor, verifique os dados!").arg(tipoTexto));
        return -1;
    }
    // No choice is made between several matches; the user has to pick the invoice by the search.
    // Cancelled invoices are counted too, as the situation is looked at only afterwards.
    if (q.recordCount() > 1) {
        ui::dialogs().information(QStringLiteral("Existe mais de uma nota de %1 cadastrada com os parametros informados. \r"
                                                 "Por favor, localize a nota desejada pelo botão de pesquisa!")
                                      .arg(tipoTexto));
        return -1;
    }
    const double chave = q.fieldByName(QStringLiteral("CHAVE")).asFloat();
    // The test is limited to inbound invoices because the key of an outgoing one comes from
    // another table, where an equal number means a different document.
    if (tipo_nota == TTipo_Nota::tn_Entrada && chave == nota.sequencial) {
        ui::dialogs().information(QStringLiteral("Operação não permitida! A Nota Fiscal que está sendo editada não pode ser relacionada a ela mesma!"));
        return -1;
    }
    const QString situacao = q.fieldByName(QStringLiteral("SITUACAO")).asString();
    // Only the first letter of the situation is compared. insereNotasRomaneio leaves out the same
    // two situations in its query.
    if (situacao.startsWith(QLatin1Char('C')) || situacao.startsWith(QLatin1Char('R'))) {
        ui::dialogs().information(QStringLiteral("Operação não permitida! Nota Fiscal Cancelada ou Denegada!"));
        return -1;
    }
    return chave;
}

// Tells whether the invoice is still free to be related to this inbound invoice, showing the
// message when it is not. It searches the stored rows without leaving any out, so it suits new
// rows only: an edited row would find itself.
bool verificaNotaRelacionada(double sequencialNota, const QString& pagina, const QVariant& nota_relacionada)
{
    // Any page other than "ts_nota_entrada" is taken as the outgoing one, so a new page needs its
    // own case here.
    const bool entrada = pagina == QLatin1String("ts_nota_entrada");
    db::Query q;
    q.sql() << "SELECT /*PRG #1754*/ D.ID_NOTA_ENTRADA_DOCUMENTOS FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D"
            << " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
            << (entrada ? "   AND D.NOTA_ENTRADA_RELACIONADA = :NOTA" : "   AND D.NOTA_SAIDA_RELACIONADA = :NOTA");
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    q.paramByName(QStringLiteral("NOTA")).setAsFloat(nota_relacionada.toDouble());
    q.open();
    if (!q.isEmpty()) {
        ui::dialogs().information(kMsgDocumentoJaRelacionado);
        return false;
    }
    return true;
}

bool verificaRomaneioRelacionado(const NotaDosDocumentos& nota, const QVariant& nota_relacionada, const QVariant& romaneio)
{
    // the shipping list's transfer flag (by the list, else by the outgoing invoice's list) and the
    // category's permission are read; the shipping list is accepted whatever they hold
    db::Query q;
    if (!romaneio.isNull()) {
        q.sql() << "SELECT /*PRG #1754*/ R.TRANSBORDO_CARGA FROM KAVRO_VEN.ROMANEIO R WHERE R.SEQUENCIAL_ROMANEIO = :ROMANEIO";
        q.paramByName(QStringLiteral("ROMANEIO")).setAsFloat(romaneio.toDouble());
    } else {
        q.sql() << "SELECT /*PRG #1754*/ R.TRANSBORDO_CARGA FROM KAVRO_MAT.NOTA_SAIDA S"
                << "  JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO"
                << " WHERE S.SEQUENCIAL_NOTA_SAIDA = :NOTA";
        q.paramByName(QStringLiteral("NOTA")).setAsFloat(nota_relacionada.toDouble());
    }
    q.open();
    db::Query c;
    c.sql() << "SELECT /*PRG #1754*/ C.PERMITE_RELACIONAR_ROMANEIO FROM KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C"
            << " WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA";
    c.paramByName(QStringLiteral("CATEGORIA")).setAsFloat(nota.categoria);
    c.open();
    return true;
}

// Relates the outgoing invoices of a shipping list to the inbound invoice, one row each, and
// returns how many were inserted. The caller treats 0 as a refusal. The rows go straight to the
// table, so an open list shows them only after being read again.
int insereNotasRomaneio(const NotaDosDocumentos& nota, double romaneio)
{
    // A master list brings the invoices of the lists under it: with lists 11 and 12 under master
    // 10, typing 10 takes the invoices of both, while typing 11 takes only its own, through the
    // second half of the OR. Invoices already related to this inbound invoice are skipped, so
    // repeating the call adds no duplicates. Cancelled and denied ones are left out, and a NULL
    // situation is tested apart because NOT IN would reject it.
    db::Query q;
    q.sql() << "SELECT /*PRG #1754*/ S.SEQUENCIAL_NOTA_SAIDA, S.SEQUENCIAL_ROMANEIO, R.SEQUENCIAL_ROMANEIO_MESTRE, R.TRANSBORDO_CARGA"
            << "  FROM KAVRO_MAT.NOTA_SAIDA S"
            << "  JOIN KAVRO_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = S.SEQUENCIAL_ROMANEIO"
            << " WHERE (NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO) = :ROMANEIO OR S.SEQUENCIAL_ROMANEIO = :ROMANEIO)"
            << "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D"
            << "                    WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
            << "                      AND D.NOTA_SAIDA_RELACIONADA = S.SEQUENCIAL_NOTA_SAIDA)"
            << "   AND (:FRETE <> 1 OR NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D"
            << "          JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA"
            << "          JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
            << "         WHERE D.NOTA_SAIDA_RELACIONADA = S.SEQUENCIAL_NOTA_SAIDA AND D.TIPO = 'S' AND C.FRETE = 1"
            << "           AND D.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA))"
            << "   AND (S.SITUACAO IS NULL OR S.SITUACAO NOT IN ('C', 'R'))"
            << " ORDER BY S.SEQUENCIAL_NOTA_SAIDA";
    q.paramByName(QStringLiteral("ROMANEIO")).setAsFloat(romaneio);
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(nota.sequencial);
    // When this is 1, invoices already related to another freight invoice are skipped silently;
    // with any other value that condition is off. It is the same rule that
    // verificaDocumentoRelacionado applies, with a message, to a single outgoing invoice.
    q.paramByName(QStringLiteral("FRETE")).setAsFloat(nota.notaFrete);
    q.open();
    int inseridas = 0;
    for (q.first(); !q.eof(); q.next()) {
        // The master list is stored on the row only when there is one and TRANSBORDO_CARGA is 1;
        // in the other cases it is the invoice's own list. With list 11 under master 10, the row
        // gets 10 when the flag is set and 11 when it is not.
        const bool transbordo = !q.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO_MESTRE")).isNull() &&
                                q.fieldByName(QStringLiteral("TRANSBORDO_CARGA")).asInteger() == 1;
        db::Query ins;
        // VALOR_RATEIO is not given, so nothing is apportioned to these rows at first; the sums
        // read it through NVL as 0.
        ins.sql() << "INSERT INTO KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA,"
                  << "  NOTA_ENTRADA_RELACIONADA, NOTA_SAIDA_RELACIONADA, TIPO, SEQUENCIAL_ROMANEIO)"
                  << " VALUES (:ID, :SEQUENCIAL_NOTA_ENTRADA, NULL, :NOTA_SAIDA_RELACIONADA, 'S', :SEQUENCIAL_ROMANEIO)";
        ins.paramByName(QStringLiteral("ID")).setAsFloat(core::proximoValorSequencia(QStringLiteral("kavro_mat.sq_nota_entrada_documentos")));
        ins.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(nota.sequencial);
        ins.paramByName(QStringLiteral("NOTA_SAIDA_RELACIONADA")).setAsFloat(q.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA")).asFloat());
        ins.paramByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))
            .setAsFloat(q.fieldByName(transbordo ? QStringLiteral("SEQUENCIAL_ROMANEIO_MESTRE") : QStringLiteral("SEQUENCIAL_ROMANEIO")).asFloat());
        ins.execSql();
        ++inseridas;
    }
    return inseridas;
}

// Deletes one row and commits within the same block. The COMMIT ends the session's whole
// transaction, so other changes pending on that connection become permanent as well. An id that
// does not exist deletes nothing and raises no error.
void excluiDocumentoRelacionado(double idNotaEntradaDocumentos)
{
    db::Query q;
    q.sql() << "BEGIN" << "  DELETE FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE ID_NOTA_ENTRADA_DOCUMENTOS = :ID;" << "  COMMIT;"
            << "END;";
    q.paramByName(QStringLiteral("ID")).setAsFloat(idNotaEntradaDocumentos);
    q.execSql();
}

// Decides from the kind of related documents what the screen shows, without touching the screen or
// the data itself.
TelaTipoDocumentos telaTipoDocumentos(const QString& codigo, int ehFrete, int fechamentoFreteFaturamento)
{
    TelaTipoDocumentos t;
    // Manual apportionment is offered for inbound invoices only. For the other kinds the caller is
    // told to reset the option, because a hidden RATEIO_MANUAL of 1 would still make
    // verificaDocumentoRelacionado demand a value on the row.
    t.rateioManualVisivel = codigo == QLatin1String("NE");
    t.zeraRateioManual = !t.rateioManualVisivel;
    // All three conditions are needed: outgoing invoices, a freight invoice, and the freight
    // closing setting equal to 1.
    t.colunaFreteVisivel = codigo == QLatin1String("NS") && ehFrete == 1 && fechamentoFreteFaturamento == 1;
    return t;
}

namespace {

// Kind "NP": the producer invoice typed by hand, field by field, then its access key.
void verificaProdutorDigitado(db::Query& doc, const NotaDosDocumentos& /*nota*/)
{
    // The farmer is identified by CODIGO_ENTIDADE, the entity's code, and not by its internal id;
    // the query below translates one into the other.
    const QVariant entidade = doc.fieldByName(QStringLiteral("CODIGO_ENTIDADE")).value();
    const QVariant propriedade = doc.fieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL")).value();
    db::Query p;
    p.sql() << "SELECT /*PRG #1754*/ PR.ID_PROPRIEDADE_RURAL FROM KAVRO_VEN.RELACIONAMENTO_ENTIDADE RE"
            << "  JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = RE.ID_ENTIDADE"
            << "  JOIN KAVRO_VEN.TIPO_ENTIDADE T ON T.CODIGO_TIPO_ENTIDADE = RE.CODIGO_TIPO_ENTIDADE"
            << "  JOIN KAVRO_PEC.PROPRIEDADE_RURAL PR ON PR.ID_ENTIDADE = E.ID_ENTIDADE"
            << " WHERE T.CODIGO_TIPO_ENTIDADE = 5 AND E.CODIGO_ENTIDADE = :ENTIDADE AND PR.ID_PROPRIEDADE_RURAL = :PROPRIEDADE";
    // A missing farmer or property is searched as 0. Unless such a code exists the search finds
    // nothing, so the row is refused with the property message before the list of required fields
    // is reached.
    p.paramByName(QStringLiteral("ENTIDADE")).setAsFloat(entidade.isNull() ? 0.0 : entidade.toDouble());
    p.paramByName(QStringLiteral("PROPRIEDADE")).setAsFloat(propriedade.isNull() ? 0.0 : propriedade.toDouble());
    p.open();
    if (p.isEmpty()) {
        ui::dialogs().information(QStringLiteral("Propriedade Rural inválida para o Pecuarista informado ! "));
        // The property is cleared before aborting, so the refused value does not remain on the row
        // and another has to be chosen.
        doc.fieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL")).clear();
        throw Abort();
    }
    // One required field with its message. `texto` marks the fields where blanks count as missing;
    // for numbers and dates only NULL does.
    struct Obrigatorio {
        const char* campo;
        bool texto;   // also refused when blank
        const char* mensagem;
    };
    // The order is the order of the messages: the check stops at the first missing field, so the
    // user is told of one at a time.
    const Obrigatorio obrigatorios[] = {
        {"NP_MODELO_DOCUMENTO_FISCAL", false, "O modelo do documento fiscal deve ser informado ! "},
        {"ESPECIE", true, "A Espécie deve ser informada ! "},
        {"NUMERO_DOCUMENTO", false, "O número do documento fiscal deve ser informado ! "},
        {"SERIE", true, "A Série deve ser informada ! "},
        {"CODIGO_ENTIDADE", false, "O Pecuarista deve ser informado ! "},
        {"NP_ID_PROPRIEDADE_RURAL", false, "A Propriedade Rural deve ser informada ! "},
        {"DATA_EMISSAO", false, "A Data de Emissão deve ser informada ! "},
    };
    for (const Obrigatorio& o : obrigatorios) {
        const db::Field& f = doc.fieldByName(QLatin1String(o.campo));
        if (f.isNull() || (o.texto && f.asString().trimmed().isEmpty()))
            recusaDocRel(QString::fromUtf8(o.mensagem));
    }
    // The comparison is exact, including case. Any other kind, such as the "NFP" proposed for a
    // new row, ends the checks here and needs no access key.
    if (doc.fieldByName(QStringLiteral("ESPECIE")).asString() != QLatin1String("NFe"))
        return;
    const QString chave = doc.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString().trimmed();
    if (chave.isEmpty())
        recusaDocRel(QStringLiteral("A chave de acesso deve ser informada quando espécie for NFe! "));

    // the property's state and document: its own CNPJ, else the farmer's, else the entity's digits
    db::Query d;
    // The LEFT JOINs keep the property's row even when its postal code, city, state or farmer is
    // missing; the columns concerned then come back NULL and the fallbacks below take over.
    d.sql() << "SELECT /*PRG #1754*/ ES.CODIGO_ORGAO_SEFAZ, PR.CNPJ_PROPRIEDADE, PE.POSSUI_CNPJ, PE.CPF_CNPJ, PE.CNPJ,"
            << "       E.CPF_CNPJ CPF_CNPJ_ENTIDADE"
            << "  FROM KAVRO_PEC.PROPRIEDADE_RURAL PR"
            << "  LEFT JOIN KAVRO_FIN.CEP CP ON CP.CEP = PR.CEP"
            << "  LEFT JOIN KAVRO_FIN.CIDADE CI ON CI.ID_CIDADE = CP.CODIGO_CIDADE"
            << "  LEFT JOIN KAVRO_MAT.ESTADO ES ON ES.UF = CI.UF"
            << "  LEFT JOIN KAVRO_VEN.ENTIDADE E ON E.ID_ENTIDADE = PR.ID_ENTIDADE"
            << "  LEFT JOIN KAVRO_PEC.PECUARISTA PE ON PE.ID_ENTIDADE = PR.ID_ENTIDADE"
            << " WHERE PR.ID_PROPRIEDADE_RURAL = :PROPRIEDADE";
    d.paramByName(QStringLiteral("PROPRIEDADE")).setAsFloat(doc.fieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL")).asFloat());
    d.open();
    QString documento = d.fieldByName(QStringLiteral("CNPJ_PROPRIEDADE")).asString().trimmed();
    // POSSUI_CNPJ decides which of the farmer's two columns holds the document: 0 takes CPF_CNPJ,
    // any other value takes CNPJ.
    if (documento.isEmpty())
        documento = (d.fieldByName(QStringLiteral("POSSUI_CNPJ")).asInteger() == 0 ? d.fieldByName(QStringLiteral("CPF_CNPJ"))
                                                                                   : d.fieldByName(QStringLiteral("CNPJ")))
                        .asString()
                        .trimmed();
    // Only this last fallback has its punctuation removed. The documents from the property and the
    // farmer are compared as stored, so they have to hold bare digits to match the key.
    if (documento.isEmpty())
        documento = d.fieldByName(QStringLiteral("CPF_CNPJ_ENTIDADE")).asString().remove(QRegularExpression(QStringLiteral("[^0-9]")));
    // In the key the issuer's document follows the state (2 digits) and the year and month (4
    // digits), so it starts at index 6 and has 14 digits. It is the third group of the mask in
    // chaveMascaradaDocRel.
    const QString cnpjChave = chave.mid(6, 14);
    // Compared before the general validation so that the message can show both documents side by
    // side.
    if (cnpjChave != documento) {
        ui::dialogs().error(QStringLiteral("O CNPJ %1 informado na chave de acesso diverge do CNPJ cadastrado na Propriedade rural ou Entidade %2 !")
                                .arg(cnpjChave, documento));
        throw Abort();
    }
    // Checks the key against the state, document, number, series and date typed on the row, and
    // gives back the text of the error; a blank text means that the key was accepted. A series
    // that is not a number is passed as 0.
    const QString erro = core::validaChaveAcesso(chave, d.fieldByName(QStringLiteral("CODIGO_ORGAO_SEFAZ")).asInteger(), documento, QString(),
                                                 doc.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asInteger(),
                                                 doc.fieldByName(QStringLiteral("SERIE")).asString().toInt(), 55,
                                                 doc.fieldByName(QStringLiteral("DATA_EMISSAO")).asDate());
    if (!erro.trimmed().isEmpty()) {
        ui::dialogs().error(erro);
        throw Abort();
    }
}

} // namespace

// Runs when a row of the list is posted. The dialog's page decides which kind of link is made, and
// the keys found are written back into the dialog. A refusal throws Abort, which leaves the row
// unposted, but fields assigned before that point keep their new values.
void verificaDocumentoRelacionado(db::Query& doc, const NotaDosDocumentos& nota, DialogoDocumentos& dialogo)
{
    // Separates inserting from editing: the search for an already related invoice applies to new
    // rows only, as an edited row would be found as its own duplicate.
    const bool novo = doc.state() == db::DatasetState::Insert;
    // 1
    doc.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(nota.sequencial);
    // 2
    if (dialogo.pagina == QLatin1String("TabCTe") && vazioDocRel(doc.fieldByName(QStringLiteral("ID_CTE"))))
        recusaDocRel(QStringLiteral("Operação não permitida! CTe não informado!"));
    if (dialogo.pagina == QLatin1String("ts_nota_entrada")) {
        // 3
        if (vazioDocRel(doc.fieldByName(QStringLiteral("NUMERO_DOCUMENTO"))) && dialogo.nota_entrada_relacionada.isNull())
            recusaDocRel(QStringLiteral("Operação não permitida! Uma nota de entrada deve ser informada!"));
        // A key already in the dialog is used as it is, without looking at the typed number;
        // otherwise the number on the row is searched.
        if (dialogo.nota_entrada_relacionada.isNull()) {
            const double chave = sequencial_nota(doc, nota, TTipo_Nota::tn_Entrada);
            if (chave == -1)
                throw Abort();
            // Kept in the dialog, so a second attempt at posting skips the search. The key has to
            // be null again before another number can be looked up.
            dialogo.nota_entrada_relacionada = chave;
        }
        if (novo && !verificaNotaRelacionada(nota.sequencial, dialogo.pagina, dialogo.nota_entrada_relacionada))
            throw Abort();
        doc.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("E"));
        if (novo)
            doc.fieldByName(QStringLiteral("NOTA_ENTRADA_RELACIONADA")).setValue(dialogo.nota_entrada_relacionada);
        // 0 stands for "no link" in the dataset; the insert and update statements store it as
        // NULL.
        doc.fieldByName(QStringLiteral("NOTA_SAIDA_RELACIONADA")).setAsFloat(0);
    } else if (dialogo.pagina == QLatin1String("ts_nota_saida")) {
        // 4
        const bool semRomaneio = vazioDocRel(doc.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")));
        // Shipping list and number together decide the path: the list alone brings in all its
        // available invoices, while a number relates one invoice, with the list merely narrowing
        // the search.
        const bool semNumero = vazioDocRel(doc.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")));
        if (semRomaneio && semNumero)
            recusaDocRel(QStringLiteral("Operação não permitida! Um romaneio ou uma nota de saída deve ser informada!"));
        if (!semRomaneio && semNumero) {
            const double romaneio = doc.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asFloat();
            if (!verificaRomaneioRelacionado(nota, dialogo.nota_saida_relacionada, qint64(romaneio)))
                throw Abort();
            if (insereNotasRomaneio(nota, romaneio) == 0)
                recusaDocRel(QStringLiteral("Não existem notas disponíveis para o romaneio informado!"));
            // The invoices of the list are already in the table at this point, so the dialog is
            // asked to leave. The callback is optional and, unless it throws, the steps below
            // still run on the current row.
            if (dialogo.sair)
                dialogo.sair();
        } else if (!semNumero) {
            // As on the inbound page, a key already chosen is used directly and a typed number is
            // searched. A shipping list typed as well limits that search to its own invoices.
            if (dialogo.nota_saida_relacionada.isNull()) {
                const double chave = sequencial_nota(doc, nota, TTipo_Nota::tn_Saida);
                if (chave == -1)
                    throw Abort();
                dialogo.nota_saida_relacionada = chave;
            }
            if (novo && !verificaNotaRelacionada(nota.sequencial, dialogo.pagina, dialogo.nota_saida_relacionada))
                throw Abort();
            if (!verificaRomaneioRelacionado(nota, dialogo.nota_saida_relacionada, QVariant()))
                throw Abort();
            doc.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("S"));
            // Assigned on editing too, unlike the inbound link above, which is set for new rows
            // only.
            doc.fieldByName(QStringLiteral("NOTA_SAIDA_RELACIONADA")).setValue(dialogo.nota_saida_relacionada);
            doc.fieldByName(QStringLiteral("NOTA_ENTRADA_RELACIONADA")).setAsFloat(0);
        }
        // An outgoing invoice may be related to one freight invoice only. Both NULL and 0 mean
        // that the row has no outgoing invoice, so neither is checked.
        if (nota.notaFrete == 1 && !doc.fieldByName(QStringLiteral("NOTA_SAIDA_RELACIONADA")).isNull() &&
            doc.fieldByName(QStringLiteral("NOTA_SAIDA_RELACIONADA")).asFloat() != 0) {
            db::Query f;
            // The edited invoice is left out of the search, otherwise a stored row would be
            // refused because of itself.
            f.sql() << "SELECT /*PRG #1754*/ N.ESPECIE, N.NOTA_ENTRADA, N.SERIE, N.DATA_ENTRADA"
                    << "  FROM KAVRO_MAT.NOTA_ENTRADA_DOCUMENTOS D"
                    << "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA"
                    << "  JOIN KAVRO_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"
                    << " WHERE D.NOTA_SAIDA_RELACIONADA = :NOTA AND D.TIPO = 'S' AND C.FRETE = 1"
                    << "   AND D.SEQUENCIAL_NOTA_ENTRADA <> :SEQUENCIAL_NOTA_ENTRADA";
            f.paramByName(QStringLiteral("NOTA")).setAsFloat(doc.fieldByName(QStringLiteral("NOTA_SAIDA_RELACIONADA")).asFloat());
            f.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(nota.sequencial);
            f.open();
            // When several freight invoices refer to it, the message names the first one returned.
            if (!f.isEmpty())
                recusaDocRel(QStringLiteral("Não é permitido referenciar esta nota de saída neste documento de frete pois ela está sendo "
                                            "referenciada no documento %1-%2-%3 do dia %4!")
                                 .arg(f.fieldByName(QStringLiteral("ESPECIE")).asString(), f.fieldByName(QStringLiteral("NOTA_ENTRADA")).asString(),
                                      f.fieldByName(QStringLiteral("SERIE")).asString(),
                                      f.fieldByName(QStringLiteral("DATA_ENTRADA")).asDate().toString(QStringLiteral("dd/MM/yyyy"))));
        }
    } else if (!doc.fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).isNull()) {
        // 5
        doc.fieldByName(QStringLiteral("TIPO")).setAsString(QStringLiteral("R"));
        // A producer invoice excludes both invoice links; the 0 in each is stored as NULL.
        doc.fieldByName(QStringLiteral("NOTA_ENTRADA_RELACIONADA")).setAsFloat(0);
        doc.fieldByName(QStringLiteral("NOTA_SAIDA_RELACIONADA")).setAsFloat(0);
    }
    // 6, 7
    if (nota.rateioManual == 1) {
        // A value of 0 is refused before the sum is checked, as it would pass that check without
        // apportioning anything. Without manual apportionment neither check is made.
        if (doc.fieldByName(QStringLiteral("VALOR_RATEIO")).asFloat() == 0) {
            ui::dialogs().error(QStringLiteral("Atenção! Quando a opção Rateio Manual estiver selecionada para os documentos referenciados é "
                                               "obrigatório preencher o Valor de Rateio!"));
            throw Abort();
        }
        validaValorRateioDocRel(doc, nota);
    }
    // 8
    if (nota.tipoDocumentos != QLatin1String("NP")) {
        // The property and model belong to typed producer invoices, so for the other kinds they
        // are cleared and the checks end here. Only kind "NP" goes on to verificaProdutorDigitado.
        doc.fieldByName(QStringLiteral("NP_ID_PROPRIEDADE_RURAL")).clear();
        doc.fieldByName(QStringLiteral("NP_MODELO_DOCUMENTO_FISCAL")).clear();
        return;
    }
    // 9
    verificaProdutorDigitado(doc, nota);
}

} // namespace kavro::inbound
