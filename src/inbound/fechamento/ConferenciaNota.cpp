/*
 * Supplies the statements of the conference grids and turns raw column values into the text and
 * style a clerk sees. The statements take the invoice key as a parameter and leave opening to the
 * caller, except for existemItensCompostos, which runs its own query. aplicaFormatosDivergencias
 * is called on a dataset and installs display handlers on its columns, while the style functions
 * are pure and are given the cell's value. The aliases in the SQL, such as OCORRENCIA and VALOR_A,
 * are the names those handlers look up, so the two must change together.
 */
#include "inbound/fechamento/ConferenciaNota.h"

#include "core/U_Utilitarios_Numeros.h"
#include "dbpackages/KAVRO_NFE.h"
#include "dbpackages/PKG_NOTA_ENTRADA.h"
#include "platform/format/DisplayFormat.h"
#include "platform/db/Query.h"

#include <cmath>
#include <functional>

namespace kavro::inbound {

namespace {

// SITUACAO here comes from the invoice and not from the divergence: "F", "C" and "R" show each row
// as "R", any other situation as "P". The id must stay the fifth column, because sqlCompra sorts
// by position.
const char* const kColunasCompraConferencia =
    "SELECT D.DESCRICAO OCORRENCIA, D.VALOR_A, D.VALOR_B, D.TIPO, D.ID_NOTA_ENTRADA_DIVERGENCIA,"
    "       CASE WHEN N.SITUACAO IN ('F', 'C', 'R') THEN 'R' ELSE 'P' END SITUACAO, N.SITUACAO SITUACAO_NOTA"
    "  FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA D"
    "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA"
    " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA";

} // namespace

// The two halves exclude each other through :console: 0 brings all the divergences, 1 those
// without an occurrence item, and another value brings no rows. The closing ORDER BY 5 sorts the
// whole union by divergence id.
QString sqlCompra()
{
    return QString::fromLatin1(kColunasCompraConferencia) + QStringLiteral("   AND :console = 0 UNION ALL ") +
           QString::fromLatin1(kColunasCompraConferencia) +
           QStringLiteral("   AND :console = 1"
                          "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM I"
                          "                    WHERE I.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA)"
                          " ORDER BY 5");
}

// The left joins keep a divergence that has no occurrence yet. Its null situation is read as "P"
// both in the caption and in the filter; a bare OC.SITUACAO <> 'R' would drop those rows, since a
// comparison with null is not true. A divergence with two occurrence items gives two rows.
// SITUACAO is also "R" when the item itself is approved ("A"), even while the invoice is open.
QString sqlDivergenciaCompra()
{
    return QStringLiteral(
        "SELECT D.DESCRICAO OCORRENCIA, D.VALOR_A, D.VALOR_B, D.TIPO, D.ID_NOTA_ENTRADA_DIVERGENCIA,"
        "       OC.ID_NOTA_ENTRADA_OCORRENCIA,"
        "       CASE COALESCE(OC.SITUACAO, 'P') WHEN 'P' THEN 'Pendente' WHEN 'R' THEN 'Resolvida'"
        "            ELSE 'Aguardando Aprovação' END SITUACAO_OCORRENCIA,"
        "       N.SITUACAO SITUACAO_NOTA,"
        "       CASE WHEN N.SITUACAO IN ('F', 'C', 'R') OR I.SITUACAO = 'A' THEN 'R' ELSE 'P' END SITUACAO"
        "  FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA D"
        "  JOIN KAVRO_MAT.NOTA_ENTRADA N ON N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA"
        "  LEFT JOIN KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM I ON I.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA"
        "  LEFT JOIN KAVRO_MAT.NOTA_ENTRADA_OCORRENCIA OC ON OC.ID_NOTA_ENTRADA_OCORRENCIA = I.ID_NOTA_ENTRADA_OCORRENCIA"
        " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        "   AND COALESCE(OC.SITUACAO, 'P') <> 'R'"
        " ORDER BY D.ID_NOTA_ENTRADA_DIVERGENCIA");
}

// The occurrence type is left joined, so an item without one still appears, with its type texts
// null. SITUACAO_OCORRENCIA can be a constant because the filter lets through only occurrences in
// "R".
QString sqlItensOcorrencias()
{
    return QStringLiteral(
        "SELECT OC.ID_NOTA_ENTRADA_OCORRENCIA, I.ID_NOTA_ENTRADA_OCORR_ITEM, D.DESCRICAO DESCRICAO_DIVERGENCIA,"
        "       CASE O.TIPO_DIVERGENCIA WHEN 'NO' THEN 'Nota Entrada x Ordem Compra' WHEN 'NF' THEN 'Nota Entrada x Físico'"
        "       END TIPO_DIVERGENCIA,"
        "       CASE I.SITUACAO WHEN 'P' THEN 'Pendente' WHEN 'N' THEN 'Aguardando Aprovação' WHEN 'A' THEN 'Aprovada'"
        "            WHEN 'R' THEN 'Reprovada' END SITUACAO_ITEM,"
        "       O.DESCRICAO OCORRENCIA_COMPRA, O.NECESSITA_JUSTIFICATIVA, O.NECESSITA_APROVACAO, O.OPERACAO,"
        "       'Resolvida' SITUACAO_OCORRENCIA"
        "  FROM KAVRO_MAT.NOTA_ENTRADA_OCORRENCIA OC"
        "  JOIN KAVRO_MAT.NOTA_ENTRADA_OCORR_ITEM I ON I.ID_NOTA_ENTRADA_OCORRENCIA = OC.ID_NOTA_ENTRADA_OCORRENCIA"
        "  JOIN KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA D ON D.ID_NOTA_ENTRADA_DIVERGENCIA = I.ID_NOTA_ENTRADA_DIVERGENCIA"
        "  LEFT JOIN KAVRO_MAT.OCORRENCIAS_COMPRAS O ON O.ID_OCORRENCIAS_COMPRAS = I.ID_OCORRENCIAS_COMPRAS"
        " WHERE OC.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        "   AND OC.SITUACAO = 'R'"
        " ORDER BY OC.ID_NOTA_ENTRADA_OCORRENCIA, I.ID_NOTA_ENTRADA_OCORR_ITEM");
}

// The columns are those the database function returns, so a column added to or renamed in its row
// type reaches the grid without a change here.
QString sqlDivergenciaRecepcaoFisica()
{
    return QStringLiteral("SELECT PPL.*"
                          "  FROM TABLE(KAVRO_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA(:P_SEQUENCIAL_NOTA_ENTRADA)) PPL"
                          " ORDER BY PPL.CODIGO_MATERIAL");
}

// D.SITUACAO is returned but not filtered, so a resolved "RF" row counts too when
// baixaDivergencias tests whether there are any.
QString sqlDivergencias()
{
    return QStringLiteral("SELECT D.ID_NOTA_ENTRADA_DIVERGENCIA, D.DESCRICAO, D.TIPO, D.SITUACAO"
                          "  FROM KAVRO_MAT.NOTA_ENTRADA_DIVERGENCIA D"
                          " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                          "   AND D.TIPO = 'RF'");
}

// What matters is whether a row comes back. The parameter is trimmed and upper-cased but the
// column is not, so the stored user has to be in capitals without surrounding blanks to match.
QString sqlPermissaoBaixarDivergencias()
{
    return QStringLiteral("SELECT P.CODIGO_EMPRESA, P.USUARIO"
                          "  FROM KAVRO_MAT.PARAMETRO_MATERIAIS_USUARIO_CP P"
                          " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"
                          "   AND P.USUARIO = TRIM(UPPER(:USUARIO))");
}

// 12.5 becomes "12.50", then "12,50%", and three blanks complete the 9 characters. A longer text
// is not cut. QString::number writes a point whatever the locale, which is why the comma is put in
// by hand.
QString toleranciaDesc(double tolerancia)
{
    QString texto = QString::number(tolerancia, 'f', 2);
    texto.replace(QLatin1Char('.'), QLatin1Char(','));
    return (texto + QLatin1Char('%')).rightJustified(9, QLatin1Char(' '));
}

// Format 'f' without decimals keeps a long code whole: 1234567 would otherwise come out as
// 1.23457e+06. The limit of 255 applies to the joined text, so the code and the separator reduce
// the room left for the description.
QString produtoRecepcao(double codigoMaterial, const QString& descricao)
{
    return (QString::number(codigoMaterial, 'f', 0) + QStringLiteral(" - ") + descricao).left(255);
}

// Selection is applied last and replaces the red, so an obligatory row loses its colour while it
// is selected.
EstiloCelulaConferencia estiloDivergencia(const QString& tipo, bool selecionada)
{
    EstiloCelulaConferencia e;
    e.cor = tipo == QLatin1String("O") ? CorCelula::Vermelho : CorCelula::Preto;
    if (selecionada) {
        e.cor = CorCelula::Branco;
        e.fundoSelecao = true;
    }
    return e;
}

// Columns missing from the dataset are skipped, so one call serves queries with different column
// lists. The handlers receive `exibe` true for the text shown and false for the raw text.
void aplicaFormatosDivergencias(db::Query& q)
{
    // both values of a divergence in the format of what they are: unit values, quantities, weights or amounts
    for (const char* valor : {"VALOR_A", "VALOR_B"})
        if (db::Field* f = q.findField(QString::fromLatin1(valor)))
            f->onGetText = [](const db::Field& c, bool exibe) {
                // A null value gives an empty cell; going on would format it as a number.
                if (c.isNull())
                    return QString();
                // The description is taken from the same dataset at its current row, so VALOR_A
                // and VALOR_B of a row share one format. Without the column, an empty description
                // is passed on.
                const db::Field* descricao = c.dataSet().findField(QStringLiteral("OCORRENCIA"));
                const QString formato = dbpackages::PKG_NOTA_ENTRADA::formatoValoresDivergencia(descricao ? descricao->asString() : QString());
                return exibe ? format::formatFloat(formato, c.asFloat()) : c.formatValue(c.value(), false);
            };
    // Each installed handler owns its caption function, moved into it, because it outlives this
    // call; `q` is used here only to find the field.
    const auto legenda = [&q](const char* campo, std::function<QString(const QString&)> texto) {
        if (db::Field* f = q.findField(QString::fromLatin1(campo)))
            f->onGetText = [texto = std::move(texto)](const db::Field& c, bool exibe) {
                const QString letra = c.asString();
                return exibe ? texto(letra) : letra;
            };
    };
    legenda("TIPO", [](const QString& l) {
        return l == QLatin1String("O") ? QStringLiteral("Obrigatória") : l == QLatin1String("A") ? QStringLiteral("Advertência") : l;
    });
    // A letter without a caption is shown as it stands, so a new situation in the database stays
    // visible instead of turning blank.
    legenda("SITUACAO", [](const QString& l) {
        return l == QLatin1String("R") ? QStringLiteral("Resolvida") : l == QLatin1String("P") ? QStringLiteral("Pendente") : l;
    });
    // An empty letter returns at once, without asking the package for a description.
    legenda("SITUACAO_NOTA", [](const QString& l) {
        return l.isEmpty() ? l : db::convert::toString(dbpackages::KAVRO_NFE::DESCRICAO_SITUACAO(l, QStringLiteral("NE")));
    });
}

EstiloCelulaConferencia estiloRecepcaoFisica(const QString& desconsiderar)
{
    EstiloCelulaConferencia e;
    e.riscado = desconsiderar == QLatin1String("1");
    return e;
}

// The sign is tested after rounding: -0.4 becomes 0 and stays plain, -0.6 becomes -1 and turns red
// and bold. A selected cell is white and not bold even when negative.
EstiloCelulaConferencia estiloDiferencaPeso(const QString& textoExibido, bool selecionada)
{
    EstiloCelulaConferencia e;
    const double inteiro = std::round(core::textoParaNumero(textoExibido.trimmed(), 0));
    if (selecionada) {
        e.cor = CorCelula::Branco;
        e.fundoSelecao = true;
    } else if (inteiro < 0) {
        e.cor = CorCelula::Vermelho;
        e.negrito = true;
    }
    return e;
}

// One row is enough, so the answer is simply whether the query is empty. ROMANEIO_COMPOSICAO = 1
// counts on its own, 0 needs a row in COMPOSICAO, and a null satisfies neither branch.
bool existemItensCompostos(double sequencialNota)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT IE.SEQUENCIAL_ITEM_ENTRADA"
            << "  FROM KAVRO_MAT.ITEM_ENTRADA IE"
            << "  JOIN KAVRO_VEN.PRODUTO P ON P.CODIGO_MATERIAL = IE.CODIGO_MATERIAL"
            << " WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada"
            << "   AND (P.ROMANEIO_COMPOSICAO = 1"
            << "        OR (P.ROMANEIO_COMPOSICAO = 0"
            << "            AND EXISTS (SELECT 1 FROM KAVRO_VEN.COMPOSICAO C WHERE C.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)))";
    q.paramByName(QStringLiteral("sequencial_nota_entrada")).setAsFloat(sequencialNota);
    q.open();
    return !q.eof();
}

} // namespace kavro::inbound
