/*
 * Maintains the tax lines of an inbound invoice, from the grid queries to the statements that
 * store the edits. Both grids read the view v_tributacao_entrada, while their changes go to the
 * table TRIBUTACAO_ENTRADA through the UpdateSQL texts. A new line gets its key and defaults
 * first, then passes antesGravarLinhaTributacao or verificaOutraTributacao before it is stored.
 * ORIGEM ties the parts together: regeraTributacaoNota deletes and rebuilds the 'A' lines, lines
 * added by hand carry 'M' and survive, and the button rules lock edits by the same mark.
 */
#include "inbound/tributos/TributacaoNota.h"

#include "platform/core/Arredondamento.h"
#include "inbound/nota/GeracoesNotaEntrada.h"
#include "inbound/tributos/OutraTributacaoNota.h"
#include "platform/db/Field.h"
#include "platform/db/Sequences.h"
#include "platform/db/Transaction.h"

#include <QLocale>

namespace kavro::inbound {

namespace {

// Null when the query has no such field. The helpers below turn that into no write, an empty text
// or 0, which lets them work on rows with different columns.
db::Field* campoTributacao(db::Query& q, const char* nome) { return q.findField(QString::fromLatin1(nome)); }

void gravaCampoTributacao(db::Query& q, const char* nome, const QVariant& valor)
{
    if (db::Field* f = campoTributacao(q, nome))
        f->setValue(valor);
}

QString textoCampoTributacao(db::Query& q, const char* nome)
{
    const db::Field* f = campoTributacao(q, nome);
    return f ? f->asString() : QString();
}

double numeroCampoTributacao(db::Query& q, const char* nome)
{
    const db::Field* f = campoTributacao(q, nome);
    // A null and a missing field both read as 0, so callers can compare without testing; a line
    // with no CODIGO_TIPO_TRIBUTACAO, for instance, gets no text from textoTipoTributacao.
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

void formataTributacao(db::Query& q, const char* nome, const char* formato)
{
    if (db::Field* f = campoTributacao(q, nome))
        f->displayFormat = QString::fromLatin1(formato);
}

// "#.00########": at least two decimals, up to ten, the process's decimal separator, no grouping.
QString numeroMensagemTributacao(double valor)
{
    // Ten decimals are printed first and the surplus zeros cut afterwards. With a comma as
    // separator, 1234.5 starts as "1.234,5000000000".
    QString texto = QLocale().toString(valor, 'f', 10);
    const QChar separador = QLocale().decimalPoint().at(0);
    const int ponto = texto.indexOf(separador);
    if (ponto >= 0) {
        int fim = texto.size();
        // Stops at the separator plus two digits, so "1.234,5000000000" ends as "1.234,50" and
        // 0.125 keeps its three decimals.
        while (fim > ponto + 3 && texto.at(fim - 1) == QLatin1Char('0'))
            --fim;
        texto.truncate(fim);
    }
    // Done after the cut because ponto counts positions in the text with its group separators
    // still in it; "1.234,50" becomes "1234,50".
    texto.remove(QLocale().groupSeparator());
    // The "#" before the separator prints no lone zero: 0.5 reads ",50" and -0.5 reads "-,50".
    if (texto.startsWith(QLatin1Char('0')) && texto.size() > 1 && texto.at(1) == separador)
        texto.remove(0, 1);
    else if (texto.startsWith(QStringLiteral("-0")) && texto.size() > 2 && texto.at(2) == separador)
        texto.remove(1, 1);
    return texto;
}

} // namespace

// The places come first here and last in arredondaMeioPar. int and double convert to each other
// silently, so a swapped call would still compile.
double arredondaValor(int casas, double valor) { return arredondaMeioPar(valor, casas); }

// The rate is a percentage and six decimals are kept: 18 on a base of 1000 gives 180, and rounding
// to the cent is left to others.
double valorImpostoLinha(double base, double aliquota) { return arredondaBancoDados(aliquota / 100 * base, 6); }

QStringList sqlExclusaoTributacaoAutomatica()
{
    // A line with a null origin counts as automatic and is deleted too; only lines with another
    // origin, such as 'M', stay.
    return {QStringLiteral("delete /*PRG# 4488*/ kavro_mat.tributacao_entrada where SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
            QStringLiteral("  and nvl(origem,'A') = 'A' ")};
}

void regeraTributacaoNota(const db::Database& db, double sequencialNota)
{
    // one unit: a failed generation leaves the automatic lines the invoice had
    db::inTransaction(db, [&] {
        // The delete runs before the generation, so new lines replace the old automatic ones
        // instead of piling up beside them. Both use the same db, inside the one transaction.
        db::Query exclusao(db);
        exclusao.sql() = sqlExclusaoTributacaoAutomatica();
        exclusao.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
        exclusao.execSql();
        geraTributacaoNota(db, sequencialNota);
    });
}

QStringList sqlGridTributacao()
{
    // CONFIG_KAVRO is joined without a condition, so the query counts on it holding one row; a
    // second one would show each tax line twice. Type 11 appears only when :frete is 0, and a
    // :frete other than 0 or 1 yields no lines. The order follows the label shown, not the code:
    // COFINS, ICMS, IPI, ISS, PIS.
    return {
        QStringLiteral("select /*PRG #1754*/ CASE v.codigo_tipo_imposto"),
        QStringLiteral("         WHEN 1 THEN CASE c.codigo_pais_empresa WHEN 5860 THEN 'IVA' ELSE 'ICMS' END"),
        QStringLiteral("         WHEN 2 THEN 'IPI' WHEN 3 THEN 'PIS' WHEN 4 THEN 'COFINS' WHEN 11 THEN 'ISS' END TIPO_IMPOSTO, v.*"),
        QStringLiteral("  from KAVRO_MAT.v_tributacao_entrada v, KAVRO.CONFIG_KAVRO c"),
        QStringLiteral(" where v.sequencial_nota_entrada = :SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral("   and ((v.codigo_tipo_imposto in (1,2,3,4,11) AND (:frete = 0)) OR"),
        QStringLiteral("        (v.codigo_tipo_imposto in (1,2,3,4) AND (:frete = 1)))"),
        QStringLiteral("   and v.codigo_tipo_tributacao in (1,2,3,4,5)"),
        QStringLiteral(" order by tipo_imposto"),
    };
}

QStringList sqlOutraTributacao()
{
    // For country 55 this is the counterpart of sqlGridTributacao: types 1 to 4 are left to that
    // grid, and type 11 comes here only when :frete is 1, just when the other one drops it. Any
    // other country gets every type. The filter on CODIGO_TIPO_TRIBUTACAO 1 matches the literal 1
    // that the insert of preencheUpdOutraTributacao writes.
    return {
        QStringLiteral("select /*PRG #1754*/ v.*,"),
        QStringLiteral("       t.descricao nome_imposto,"),
        QStringLiteral("       t.retencao_fonte,"),
        QStringLiteral("       t.base_calculo_cumulativa,"),
        QStringLiteral("       t.tipo_aliquota_imp_retencao"),
        QStringLiteral("  from KAVRO_FIS.tipo_imposto t"),
        QStringLiteral("  join KAVRO_MAT.v_tributacao_entrada v on v.codigo_tipo_imposto = t.codigo_tipo_imposto"),
        QStringLiteral(" where v.sequencial_nota_entrada = :SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral("   and v.codigo_tipo_tributacao = 1"),
        QStringLiteral("   and ((:codigo_pais = 55 and v.codigo_tipo_imposto not in (1,2,3,4,11))"),
        QStringLiteral("     or (:codigo_pais <> 55)"),
        QStringLiteral("     or (:frete = 1 and v.codigo_tipo_imposto not in (1,2,3,4)))"),
        QStringLiteral(" order by v.sequencial_tributacao_entrada"),
    };
}

void preencheUpdGridTributacao(db::UpdateSQL& upd)
{
    // The grid is based on a view joined to another table, so the statements name the real table
    // and only its own columns. Parameters carry the field names, which means a column added here
    // also needs a field of that name in the grid.
    upd.insertSQL() = QStringList{
        QStringLiteral("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA"),
        QStringLiteral("  (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO,"),
        QStringLiteral("   CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, OBSERVACOES, REDUCAO_BASE_ICMS,"),
        QStringLiteral("   ID_TRIBUTACAO_BASE, ALIQUOTA_ICMS_CORRESP, ORIGEM)"),
        QStringLiteral("VALUES"),
        QStringLiteral("  (:SEQUENCIAL_TRIBUTACAO_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_TIPO_IMPOSTO, :CODIGO_TIPO_TRIBUTACAO,"),
        QStringLiteral("   :CODIGO_NATUREZA_OPERACAO, :BASE_CALCULO, :ALIQUOTA, :IMPOSTO_CREDITADO, :OBSERVACOES, :REDUCAO_BASE_ICMS,"),
        QStringLiteral("   :ID_TRIBUTACAO_BASE, :ALIQUOTA_ICMS_CORRESP, :ORIGEM)"),
    };
    // ORIGEM is not among the updated columns, so editing a line does not change whether the next
    // regeneration deletes it. The row is found by the OLD_ key, the value from before the edit.
    upd.modifySQL() = QStringList{
        QStringLiteral("UPDATE KAVRO_MAT.TRIBUTACAO_ENTRADA"),
        QStringLiteral("   SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO,"),
        QStringLiteral("       CODIGO_TIPO_TRIBUTACAO = :CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO,"),
        QStringLiteral("       BASE_CALCULO = :BASE_CALCULO, ALIQUOTA = :ALIQUOTA, IMPOSTO_CREDITADO = :IMPOSTO_CREDITADO,"),
        QStringLiteral("       OBSERVACOES = :OBSERVACOES, REDUCAO_BASE_ICMS = :REDUCAO_BASE_ICMS, ID_TRIBUTACAO_BASE = :ID_TRIBUTACAO_BASE,"),
        QStringLiteral("       ALIQUOTA_ICMS_CORRESP = :ALIQUOTA_ICMS_CORRESP, IMPOSTO_CALCULADO = :IMPOSTO_CALCULADO"),
        QStringLiteral(" WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA"),
    };
    upd.deleteSQL() = QStringList{QStringLiteral("DELETE FROM KAVRO_MAT.TRIBUTACAO_ENTRADA"),
                                  QStringLiteral(" WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA")};
}

void preencheUpdOutraTributacao(db::UpdateSQL& upd)
{
    // CODIGO_TIPO_TRIBUTACAO 1 and ORIGEM 'M' are literals: a line stored here is always taxed and
    // manual, whatever the row holds in those fields. Empty base, rate and amount are stored as 0.
    upd.insertSQL() = QStringList{
        QStringLiteral("INSERT INTO KAVRO_MAT.TRIBUTACAO_ENTRADA"),
        QStringLiteral("  (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO,"),
        QStringLiteral("   BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, CODIGO_NATUREZA_OPERACAO, DESTACADO, ID_TIPO_RETENCAO_IRRF,"),
        QStringLiteral("   LIBERADO_IMPOSTO_CREDITADO, ORIGEM)"),
        QStringLiteral("VALUES"),
        QStringLiteral("  (:SEQUENCIAL_TRIBUTACAO_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_TIPO_IMPOSTO, 1,"),
        QStringLiteral("   NVL(:BASE_CALCULO, 0), NVL(:ALIQUOTA, 0), NVL(:IMPOSTO_CREDITADO, 0), :CODIGO_NATUREZA_OPERACAO, :DESTACADO,"),
        QStringLiteral("   :ID_TIPO_RETENCAO_IRRF, :LIBERADO_IMPOSTO_CREDITADO, 'M')"),
    };
    // The operation nature and the origin are set at the insert and left alone here, so they
    // outlive later edits.
    upd.modifySQL() = QStringList{
        QStringLiteral("UPDATE KAVRO_MAT.TRIBUTACAO_ENTRADA"),
        QStringLiteral("   SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO,"),
        QStringLiteral("       BASE_CALCULO = NVL(:BASE_CALCULO, 0), ALIQUOTA = NVL(:ALIQUOTA, 0),"),
        QStringLiteral("       IMPOSTO_CREDITADO = NVL(:IMPOSTO_CREDITADO, 0), DESTACADO = :DESTACADO,"),
        QStringLiteral("       ID_TIPO_RETENCAO_IRRF = :ID_TIPO_RETENCAO_IRRF, LIBERADO_IMPOSTO_CREDITADO = :LIBERADO_IMPOSTO_CREDITADO"),
        QStringLiteral(" WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA"),
    };
    upd.deleteSQL() = QStringList{QStringLiteral("DELETE FROM KAVRO_MAT.TRIBUTACAO_ENTRADA"),
                                  QStringLiteral(" WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA")};
}

void formataGridTributacao(db::Query& grid)
{
    // Only the display changes; the fields keep their full value. Amounts show two decimals and
    // rates four.
    formataTributacao(grid, "BASE_CALCULO", "#,###,###,##0.00");
    formataTributacao(grid, "IMPOSTO_CREDITADO", "#,###,###,##0.00");
    formataTributacao(grid, "ALIQUOTA", "#,###,###,##0.0000");
    formataTributacao(grid, "ALIQUOTA_ICMS_CORRESP", "#,###,###,##0.0000");
}

void formataOutraTributacao(db::Query& grid)
{
    formataTributacao(grid, "BASE_CALCULO", "##,###,##0.00");
    formataTributacao(grid, "IMPOSTO_CREDITADO", "##,###,##0.00");
    formataTributacao(grid, "ALIQUOTA", "##,###,##0.0000");
}

void novaLinhaTributacao(db::Query& linha, double sequencialNota)
{
    // The key is drawn from the sequence as soon as the line is created, so it is known before the
    // line is stored. A line that is cancelled leaves a gap in the numbering.
    gravaCampoTributacao(linha, "SEQUENCIAL_TRIBUTACAO_ENTRADA",
                         db::nextSequenceValue(linha.database(), QStringLiteral("KAVRO_MAT.SQ_TRIBUTACAO_ENTRADA")));
    gravaCampoTributacao(linha, "SEQUENCIAL_NOTA_ENTRADA", sequencialNota);
    for (const char* zero : {"IMPOSTO_CREDITADO", "ALIQUOTA", "BASE_CALCULO", "REDUCAO_BASE_ICMS", "IMPOSTO_CALCULADO"})
        gravaCampoTributacao(linha, zero, 0.0);
    // Keeps the line out of the delete in regeraTributacaoNota, which takes a null origin for an
    // automatic one.
    gravaCampoTributacao(linha, "ORIGEM", QStringLiteral("M"));
}

QString textoTipoTributacao(int codigo)
{
    switch (codigo) {
    case 1: return QStringLiteral("Tributado");
    case 2: return QStringLiteral("Isentas");
    case 3: return QStringLiteral("Outras");
    case 4: return QStringLiteral("Diferença");
    // The main grid also lists code 5, which has no text here; the empty answer makes
    // antesGravarLinhaTributacao leave TRIBUTACAO as it was.
    default: return {};
    }
}

void antesGravarLinhaTributacao(db::Query& linha, const LinhaTributacaoPrincipal& entrada, const std::function<QString()>& observacao)
{
    const QString cfop = entrada.cfop.trimmed();
    // A blank code is stored as null, not as 0, which would look like a nature of its own.
    gravaCampoTributacao(linha, "CODIGO_NATUREZA_OPERACAO", cfop.isEmpty() ? QVariant() : QVariant(cfop.toDouble()));
    gravaCampoTributacao(linha, "DESCRICAO_NATUREZA_OPERACAO", entrada.nomeNatureza);
    const QString texto = textoTipoTributacao(int(numeroCampoTributacao(linha, "CODIGO_TIPO_TRIBUTACAO")));
    if (!texto.isEmpty())
        gravaCampoTributacao(linha, "TRIBUTACAO", texto);
    const db::Field* obs = campoTributacao(linha, "OBSERVACOES");
    // The callback is called only for a new line whose note is still null, so a typed note is
    // never replaced and an edited line costs no lookup. A note left empty on an existing line
    // stays empty.
    if (linha.state() == db::DatasetState::Insert && obs && obs->isNull() && observacao)
        gravaCampoTributacao(linha, "OBSERVACOES", observacao());
}

void novaLinhaOutraTributacao(db::Query& linha, double sequencialNota, const QString& cfop)
{
    gravaCampoTributacao(linha, "SEQUENCIAL_TRIBUTACAO_ENTRADA",
                         db::nextSequenceValue(linha.database(), QStringLiteral("KAVRO_MAT.SQ_TRIBUTACAO_ENTRADA")));
    gravaCampoTributacao(linha, "SEQUENCIAL_NOTA_ENTRADA", sequencialNota);
    // With no code the field is left untouched instead of being set to 0.
    if (!cfop.trimmed().isEmpty())
        gravaCampoTributacao(linha, "CODIGO_NATUREZA_OPERACAO", cfop.trimmed().toDouble());
    // Starts as shown on the invoice; verificaOutraTributacao turns it back to 0 for a tax
    // withheld at source. ORIGEM is not set here because the insert statement supplies it.
    gravaCampoTributacao(linha, "DESTACADO", 1);
    gravaCampoTributacao(linha, "LIBERADO_IMPOSTO_CREDITADO", 0);
}

std::optional<RecusaTributacao> verificaOutraTributacao(const db::Database& db, db::Query& linha, const ContextoOutraTributacao& c)
{
    using Caixa = RecusaTributacao::Caixa;
    // The checks run in order and the first refusal ends them. DESTACADO and ID_TIPO_RETENCAO_IRRF
    // are written along the way, so a line refused by a later check keeps those changes while the
    // user corrects it. An empty result means the line passed.
    const double tipo = numeroCampoTributacao(linha, "CODIGO_TIPO_IMPOSTO");

    // 1. the tax type is one the country and the entry category allow
    db::Query permitido(db);
    // A null PERMITIR_TODAS_CATEGORIAS counts as allowed for every category; otherwise the
    // invoice's category must be listed. For country 55 types 1 to 4 and 8 are refused, and 11
    // passes only for freight, in line with the grid that shows it then.
    permitido.sql() = QStringList{
        QStringLiteral("SELECT /*PRG #1754*/ 1  FROM KAVRO_FIS.PAIS PA, KAVRO_FIS.PAIS_TIPO_IMPOSTO PT, KAVRO_FIS.TIPO_IMPOSTO T"),
        QStringLiteral(" WHERE PA.ID_PAIS              = PT.ID_PAIS"),
        QStringLiteral("   AND PT.CODIGO_TIPO_IMPOSTO  = T.CODIGO_TIPO_IMPOSTO"),
        QStringLiteral("   AND T.ENTRADA              = 1"),
        QStringLiteral("   AND PA.CODIGO_PAIS          = :CODIGO_PAIS"),
        QStringLiteral("   AND T.CODIGO_TIPO_IMPOSTO   = :CODIGO_TIPO_IMPOSTO"),
        QStringLiteral("   AND (NVL(T.PERMITIR_TODAS_CATEGORIAS, 1) = 1"),
        QStringLiteral("        OR EXISTS (SELECT 1 FROM KAVRO_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA TC"),
        QStringLiteral("                    WHERE TC.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO"),
        QStringLiteral("                      AND TC.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA))"),
        QStringLiteral("   AND (PA.CODIGO_PAIS <> 55 OR (T.CODIGO_TIPO_IMPOSTO NOT IN (1, 2, 3, 4, 8)"),
        QStringLiteral("        AND (T.CODIGO_TIPO_IMPOSTO <> 11 OR :EH_FRETE <> 0)))"),
    };
    permitido.paramByName(QStringLiteral("CODIGO_PAIS")).setAsFloat(c.codigoPais);
    permitido.paramByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).setAsFloat(tipo);
    permitido.paramByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA")).setAsFloat(c.categoria);
    permitido.paramByName(QStringLiteral("EH_FRETE")).setAsFloat(c.ehFrete);
    permitido.open();
    if (permitido.isEmpty())
        return RecusaTributacao{Caixa::Erro, QStringLiteral("Tipo imposto inválido !"), QStringLiteral("DBEdit4")};

    // 2. a tax withheld at source is never shown on the invoice
    db::Query atributos(db);
    atributos.sql() << QStringLiteral(" SELECT T.RETENCAO_FONTE,         T.BASE_CALCULO_CUMULATIVA    FROM KAVRO_FIS.TIPO_IMPOSTO T   WHERE T.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO ");
    atributos.paramByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).setAsFloat(tipo);
    atributos.open();
    // A type without a row counts as not withheld and, below, as not cumulative, so the limit of
    // step 5 still applies to it.
    const double retencaoFonte = atributos.isEmpty() ? 0 : atributos.fieldByName(QStringLiteral("RETENCAO_FONTE")).asFloat();
    const db::Field& cumulativa = atributos.fieldByName(QStringLiteral("BASE_CALCULO_CUMULATIVA"));
    // A null flag also means the base does not accumulate; only a value other than 0 lifts the
    // limit.
    const bool baseCumulativa = !atributos.isEmpty() && !cumulativa.isNull() && cumulativa.asFloat() != 0;
    // Overrides the 1 a new line starts with, as well as anything the user chose.
    if (retencaoFonte == 1)
        gravaCampoTributacao(linha, "DESTACADO", 0);

    // 3. the retention code, when the dialog asks for one
    const QString codigoRetencao = textoCampoTributacao(linha, "CODIGO_RETENCAO").trimmed();
    // The code is demanded only while its field is visible; a hidden empty one goes on to step 4
    // and is stored as no code.
    if (c.codigoRetencaoVisivel && codigoRetencao.isEmpty())
        return RecusaTributacao{Caixa::Aviso, QStringLiteral("Atenção! É obrigatório informar o Código de Retenção. Por favor verifique."), {}};

    // 4. a code the tax type permits
    if (codigoRetencao.isEmpty()) {
        // Clears the id left by an earlier code, which would otherwise be stored although the user
        // had removed that code.
        gravaCampoTributacao(linha, "ID_TIPO_RETENCAO_IRRF", QVariant());
    } else {
        db::Query retencao(db);
        // The code must exist and also be linked to this tax type, so a valid code of another tax
        // is refused.
        retencao.sql() = QStringList{
            QStringLiteral("SELECT TRI.ID_TIPO_RETENCAO_IRRF, TRI.DESCRICAO "),
            QStringLiteral("  FROM KAVRO_FIS.TIPO_IMPOSTO_RET_PERMITIDO TIR"),
            QStringLiteral("  JOIN KAVRO_FIS.TIPO_RETENCAO_IRRF TRI ON TRI.ID_TIPO_RETENCAO_IRRF = TIR.ID_TIPO_RETENCAO_IRRF"),
            QStringLiteral(" WHERE TRI.CODIGO_RETENCAO = :CODIGO_RETENCAO"),
            QStringLiteral("   AND TIR.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO"),
        };
        retencao.paramByName(QStringLiteral("CODIGO_RETENCAO")).setAsString(codigoRetencao);
        retencao.paramByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).setAsFloat(tipo);
        retencao.open();
        if (retencao.isEmpty())
            return RecusaTributacao{Caixa::Aviso, msgCodigoRetencaoNaoPermitido(), {}};
        // Only the id reaches the table: neither the insert nor the update carries
        // CODIGO_RETENCAO, so the typed code has to be resolved here.
        gravaCampoTributacao(linha, "ID_TIPO_RETENCAO_IRRF", retencao.fieldByName(QStringLiteral("ID_TIPO_RETENCAO_IRRF")).value());
    }

    // 5. a base that does not accumulate is not above the invoice total, both to the cent
    if (!baseCumulativa) {
        const double base = numeroCampoTributacao(linha, "BASE_CALCULO");
        // Rounding both sides keeps fractions below a cent from refusing a line: 100.004 against a
        // total of 100.00 passes, 100.01 does not. An equal base is accepted. The message prints
        // the unrounded values.
        if (arredondaValor(2, base) > arredondaValor(2, c.valorTotalNota))
            return RecusaTributacao{Caixa::Aviso,
                                    QStringLiteral("ATENÇÃO: a base de cálculo informada (") + numeroMensagemTributacao(base) +
                                        QStringLiteral(") está maior que o total da nota (") +
                                        numeroMensagemTributacao(c.valorTotalNota) + QStringLiteral(")"),
                                    QStringLiteral("DBEdit1")};
    }
    return std::nullopt;
}

AcoesTela botoesGridTributacao(bool abaItensVisivel, bool temLinhas, const QString& origemLinha)
{
    using T = AcaoTela::Tipo;
    // With the items tab visible, deleting needs a line whose origin is not "A"; an empty origin
    // counts as manual, and an empty grid disables both controls.
    if (abaItensVisivel) {
        const bool manual = temLinhas && origemLinha != QLatin1String("A");
        return {{T::Habilita, QStringLiteral("b_exclui_tributacao"), manual, {}}, {T::Habilita, QStringLiteral("MenuItem11"), manual, {}}};
    }
    // Without that tab deletion is enabled whatever the origin. The add controls are named only
    // when the grid is empty; once there are lines they are not mentioned and keep the state they
    // had.
    AcoesTela acoes{{T::Habilita, QStringLiteral("b_exclui_tributacao"), true, {}}, {T::Habilita, QStringLiteral("MenuItem11"), true, {}}};
    if (!temLinhas) {
        acoes.push_back({T::Habilita, QStringLiteral("b_adiciona_tributacao"), true, {}});
        acoes.push_back({T::Habilita, QStringLiteral("MenuItemAdicionaTributacao"), true, {}});
    }
    return acoes;
}

AcoesTela botoesOutraTributacao(const QString& origemLinha, const QString& situacaoNota)
{
    using T = AcaoTela::Tipo;
    // Changing a line depends on its origin alone, while deleting it also needs an invoice whose
    // situation is neither C nor F.
    const bool manual = origemLinha != QLatin1String("A");
    const bool aberta = situacaoNota != QLatin1String("C") && situacaoNota != QLatin1String("F");
    return {{T::Habilita, QStringLiteral("b_modifica_tributacao"), manual, {}},
            {T::Habilita, QStringLiteral("b_del_tributacao"), manual && aberta, {}}};
}

double ValorNotaTransferenciaICMS(const db::Database& db, double sequencialNota)
{
    // An invoice without a number yet has no stored lines, so the query is spared.
    if (sequencialNota <= 0)
        return 0.0;
    db::Query q(db);
    // Sums the credited amounts of tax type 1, leaving out taxation type 2 and amounts of 0 or
    // less: lines of 120 and -10, plus one of 30 with taxation type 2, give 120. The NVL is needed
    // because a SUM over no rows is null.
    q.sql() = QStringList{
        QStringLiteral("SELECT /*PRG #1754*/ NVL(SUM(T.IMPOSTO_CREDITADO), 0) VALOR"),
        QStringLiteral("  FROM KAVRO_MAT.TRIBUTACAO_ENTRADA T"),
        QStringLiteral(" WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral("   AND T.CODIGO_TIPO_IMPOSTO = 1"),
        QStringLiteral("   AND T.CODIGO_TIPO_TRIBUTACAO <> 2"),
        QStringLiteral("   AND T.IMPOSTO_CREDITADO > 0"),
    };
    q.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(sequencialNota);
    q.open();
    return q.isEmpty() ? 0.0 : q.fieldByName(QStringLiteral("VALOR")).asFloat();
}

QString Observacao_Imposto(const db::Database& db, double cfop, double tipoImposto, double tipoTributacao, double codigoEmpresa)
{
    db::Query q(db);
    // The NVL lets a row without a company match whichever company is asked for, and the ordering
    // puts the company's own row first. Only that first row is used.
    q.sql() = QStringList{
        QStringLiteral("SELECT /*PRG #1754*/ OBSERVACAO FROM KAVRO_MAT.OBSERVACAO_IMPOSTO"),
        QStringLiteral("WHERE SEQUENCIAL_NATUREZA_OPERACAO = :SEQUENCIAL_NATUREZA_OPERACAO"),
        QStringLiteral("AND CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO"),
        QStringLiteral("AND CODIGO_TIPO_TRIBUTACAO = :CODIGO_TIPO_TRIBUTACAO"),
        QStringLiteral("AND NVL(CODIGO_EMPRESA,:CODIGO_EMPRESA) = :CODIGO_EMPRESA"),
        // the company's own text before the one every company shares
        QStringLiteral("ORDER BY CASE WHEN CODIGO_EMPRESA IS NULL THEN 1 ELSE 0 END, ID_OBSERVACAO_IMPOSTO"),
    };
    // The argument is compared with SEQUENCIAL_NATUREZA_OPERACAO, so the caller must pass the
    // value kept in that column.
    q.paramByName(QStringLiteral("SEQUENCIAL_NATUREZA_OPERACAO")).setAsFloat(cfop);
    q.paramByName(QStringLiteral("CODIGO_TIPO_IMPOSTO")).setAsFloat(tipoImposto);
    q.paramByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO")).setAsFloat(tipoTributacao);
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigoEmpresa);
    q.open();
    // No matching row gives an empty text, the same answer as a row whose text is empty.
    return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("OBSERVACAO")).asString();
}

} // namespace kavro::inbound
