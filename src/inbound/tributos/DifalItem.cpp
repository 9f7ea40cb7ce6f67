/*
 * Computes the DIFAL of inbound items, partly in C++ and partly through database package
 * functions. The form of calculation is settled first, from rules, classification or supplier,
 * because base and value both depend on it; the value is then computed on the base just obtained.
 * Two routines write results into the item row: one for the entry DIFAL, one for the split between
 * the two states and the poverty fund. Both hand the form to a guard object that stores it when
 * the routine ends, including on early returns. The remaining routines decide what the editor
 * shows or allows.
 */
#include "inbound/tributos/DifalItem.h"

#include "platform/core/Arredondamento.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/tributos/LeiturasCaminhada.h"
#include "platform/db/Query.h"

namespace kavro::inbound {

double CalculaDiferencialAliquota(const db::Database& db, double aliquota_icms, double aliquota_icms_origem)
{
    db::Query q(db);
    q.sql() << "SELECT ABS(COALESCE(:ALIQUOTA_ICMS, 0) - COALESCE(:ALIQUOTA_ICMS_ORIGEM, 0)) DIFERENCIAL_ALIQUOTA FROM KAVRO.DUAL";
    q.paramByName("ALIQUOTA_ICMS").setAsFloat(aliquota_icms);
    q.paramByName("ALIQUOTA_ICMS_ORIGEM").setAsFloat(aliquota_icms_origem);
    q.open();
    return q.fieldByName("DIFERENCIAL_ALIQUOTA").asFloat();
}

void CalculaIcmsComReducao(double& valor_icms, double& valor_desonerado, double base, double aliquota, double aliquota_reducao)
{
    // A base of 1000 at 18 with a reduction of 10 charges (1000 - 100) x 18 / 100 = 162 and
    // exonerates 180 - 162 = 18. Both results are rounded from the unrounded charge, so their sum
    // can differ by a cent from the rounded full tax.
    const long double cobrado = (static_cast<long double>(base) - static_cast<long double>(base) * aliquota_reducao / 100) * aliquota / 100;
    valor_icms = arredondaMeioParEstendido(cobrado, 2);
    valor_desonerado = arredondaMeioParEstendido(static_cast<long double>(base) * aliquota / 100 - cobrado, 2);
}

bool marcaAutoDifalEmpresa(const db::Database& db, double empresa)
{
    db::Query q(db);
    // MAX without a GROUP BY yields one row even for a company with no parameters, so the field
    // can be read without an empty test. With several rows, one marked row is enough.
    q.sql() << "SELECT COALESCE(MAX(MARCAR_AUTO_NOTA_ENTRADA_DIFAL), 0) MARCA FROM KAVRO_MAT.PARAMETRO_MATERIAIS"
            << " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName("CODIGO_EMPRESA").setAsFloat(empresa);
    q.open();
    return q.fieldByName("MARCA").asFloat() > 0;
}

bool verificaDifalCte(const db::Database& db, const QString& modeloDocumento, double sequencialNota)
{
    if (modeloDocumento.trimmed() != QLatin1String("57"))
        return false;
    db::Query q(db);
    q.sql() << "SELECT KAVRO_MAT.PKG_ITEM_ENTRADA.CALCULA_DIFAL_CTE(:SEQUENCIAL_NOTA_ENTRADA) DIFAL FROM KAVRO.DUAL";
    q.paramByName("SEQUENCIAL_NOTA_ENTRADA").setAsFloat(sequencialNota);
    q.open();
    return q.fieldByName("DIFAL").asFloat() > 0;
}

bool abaDifalVisivel(double cfop, bool cteDifal)
{
    // The cast drops any fraction, so the text is plain digits: 2102 and 3102 open the tab, 5102
    // does not unless cteDifal is set.
    const QString texto = QString::number(qint64(cfop));
    return cteDifal || (cfop > 0 && (texto.startsWith(QLatin1Char('2')) || texto.startsWith(QLatin1Char('3'))));
}

QString BuscaFormaCalculoDifal(const db::Database& db, const QString& codigo_situacao_tributaria, const QString& uf_origem,
                               const QString& uf_destino, double codigo_fornecedor, double codigo_material,
                               double sequencial_categoria_entrada, double natureza_estabelecimento,
                               double enquadramento_estabelecimento, double id_classificacao_fiscal, double codigo_natureza_operacao,
                               const QDate& data_entrada)
{
    // the automatic entry taxes switched on: the rules of the parameter table count
    const QString marcador = LeiturasCaminhada::lembra<QString>(QStringLiteral("CONFIG_KAVRO|IMPOSTO_ENTRADA_AUTO"), [&db] {
        db::Query c(db);
        // The marker is 'S' only when the start field is not blank and the unified entry is above
        // 0; a missing row gives 'N'. Bound to :MARCADOR, an 'N' silences the rule table alone,
        // while the classification and supplier branches still answer.
        c.sql() << "SELECT ATIVA_NOTA_ENTRADA_UNIFICADA, INICIO_IMPOSTO_ENTRADA_AUTO FROM KAVRO.CONFIG_KAVRO";
        c.open();
        return !c.isEmpty() && !c.fieldByName("INICIO_IMPOSTO_ENTRADA_AUTO").asString().trimmed().isEmpty()
                       && c.fieldByName("ATIVA_NOTA_ENTRADA_UNIFICADA").asFloat() > 0
                   ? QStringLiteral("S")
                   : QStringLiteral("N");
    });
    db::Query q(db);
    // The rank looks only at which columns the rule fills, not at the arguments: a rule with
    // nature and classification ranks 2 and beats one with nature alone, 4. CFOP and tax situation
    // filter rules but do not raise their rank. The two states and the category have no wildcard
    // and must match exactly. The exception branch finds the classification through the material's
    // own record, not through the argument. Only the first row is read, so the ordering by ORDEM
    // and then ID decides the result.
    q.sql() << "SELECT DIFAL_FORMA_CALCULO, ORDEM, ID FROM ("
            << " SELECT P.DIFAL_FORMA_CALCULO,"
            << "        CASE WHEN COALESCE(P.NATUREZA_ESTABELECIMENTO, 0) <> 0 AND COALESCE(P.ENQUADRAMENTO_ESTABELECIMENTO, 0) <> 0"
            << "                  AND COALESCE(P.ID_CLASSIFICACAO_FISCAL, 0) <> 0 THEN 0"
            << "             WHEN COALESCE(P.NATUREZA_ESTABELECIMENTO, 0) <> 0 AND COALESCE(P.ENQUADRAMENTO_ESTABELECIMENTO, 0) <> 0 THEN 1"
            << "             WHEN COALESCE(P.NATUREZA_ESTABELECIMENTO, 0) <> 0 AND COALESCE(P.ID_CLASSIFICACAO_FISCAL, 0) <> 0 THEN 2"
            << "             WHEN COALESCE(P.ENQUADRAMENTO_ESTABELECIMENTO, 0) <> 0 AND COALESCE(P.ID_CLASSIFICACAO_FISCAL, 0) <> 0 THEN 3"
            << "             WHEN COALESCE(P.NATUREZA_ESTABELECIMENTO, 0) <> 0 THEN 4"
            << "             WHEN COALESCE(P.ID_CLASSIFICACAO_FISCAL, 0) <> 0 THEN 5"
            << "             WHEN COALESCE(P.ENQUADRAMENTO_ESTABELECIMENTO, 0) <> 0 THEN 6"
            << "             ELSE 7 END ORDEM,"
            << "        P.ID_PARAMETRO_IMP_ENT_ICMS ID"
            << "   FROM KAVRO_FIS.PARAMETRO_IMP_ENT_ICMS P"
            << "  WHERE (COALESCE(P.NATUREZA_ESTABELECIMENTO, 0) = 0 OR COALESCE(:NATUREZA_ESTABELECIMENTO, 0) = 0"
            << "         OR P.NATUREZA_ESTABELECIMENTO = :NATUREZA_ESTABELECIMENTO)"
            << "    AND (COALESCE(P.ENQUADRAMENTO_ESTABELECIMENTO, 0) = 0 OR COALESCE(:ENQUADRAMENTO_ESTABELECIMENTO, 0) = 0"
            << "         OR P.ENQUADRAMENTO_ESTABELECIMENTO = :ENQUADRAMENTO_ESTABELECIMENTO)"
            << "    AND (COALESCE(P.ID_CLASSIFICACAO_FISCAL, 0) = 0 OR COALESCE(:ID_CLASSIFICACAO_FISCAL, 0) = 0"
            << "         OR P.ID_CLASSIFICACAO_FISCAL = :ID_CLASSIFICACAO_FISCAL)"
            << "    AND (COALESCE(P.CODIGO_NATUREZA_OPERACAO, 0) = 0 OR COALESCE(:CODIGO_NATUREZA_OPERACAO, 0) = 0"
            << "         OR P.CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO)"
            << "    AND (COALESCE(P.CODIGO_SITUACAO_TRIBUTARIA, '0') = '0' OR COALESCE(:CODIGO_SITUACAO_TRIBUTARIA, '0') = '0'"
            << "         OR P.CODIGO_SITUACAO_TRIBUTARIA = :CODIGO_SITUACAO_TRIBUTARIA)"
            << "    AND (P.DATA_INICIAL < :DIA_SEGUINTE_ENTRADA OR P.DATA_INICIAL IS NULL)"
            << "    AND (P.DATA_FINAL >= :DIA_ENTRADA OR P.DATA_FINAL IS NULL)"
            << "    AND P.UF_ORIGEM = :UF_ORIGEM"
            << "    AND P.UF_DESTINO = :UF_DESTINO"
            << "    AND P.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA"
            << "    AND :MARCADOR = 'S'"
            << " UNION ALL"
            << " SELECT C.FORMA_CALCULO_DIFAL, 9, 0"
            << "   FROM KAVRO_MAT.MATERIAL M"
            << "   JOIN KAVRO_FIS.CLASSIFICACAO_FISCAL C ON C.ID_CLASSIFICACAO_FISCAL = M.ID_CLASSIFICACAO_FISCAL"
            << "  WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL"
            << "    AND C.POSSUI_EXCECAO_REGRA_DIFAL = 1"
            << " UNION ALL"
            << " SELECT F.FORMA_CALCULO_DIFAL, 10, 0"
            << "   FROM KAVRO_MAT.FORNECEDOR F"
            << "  WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"
            << ") R ORDER BY ORDEM, ID";
    q.paramByName("NATUREZA_ESTABELECIMENTO").setAsFloat(natureza_estabelecimento);
    q.paramByName("ENQUADRAMENTO_ESTABELECIMENTO").setAsFloat(enquadramento_estabelecimento);
    q.paramByName("ID_CLASSIFICACAO_FISCAL").setAsFloat(id_classificacao_fiscal);
    q.paramByName("CODIGO_NATUREZA_OPERACAO").setAsFloat(codigo_natureza_operacao);
    q.paramByName("CODIGO_SITUACAO_TRIBUTARIA").setAsString(codigo_situacao_tributaria);
    // Comparing with the day after lets in a rule that starts at any hour of the entry day. For an
    // entry on 10 March the rule must start before 11 March and end on 10 March or later; an open
    // end on either side passes.
    q.paramByName("DIA_SEGUINTE_ENTRADA").setAsDate(data_entrada.isValid() ? data_entrada.addDays(1) : QDate());
    q.paramByName("DIA_ENTRADA").setAsDate(data_entrada);
    q.paramByName("UF_ORIGEM").setAsString(uf_origem);
    q.paramByName("UF_DESTINO").setAsString(uf_destino);
    q.paramByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(sequencial_categoria_entrada);
    q.paramByName("MARCADOR").setAsString(marcador);
    q.paramByName("CODIGO_MATERIAL").setAsFloat(codigo_material);
    q.paramByName("CODIGO_FORNECEDOR").setAsFloat(codigo_fornecedor);
    q.open();
    // The supplier branch asks for nothing but the code, so a supplier on file always gives a row;
    // this default needs an unknown supplier as well as no rule and no exception.
    if (q.isEmpty())
        return QStringLiteral("U");
    return q.fieldByName("DIFAL_FORMA_CALCULO").asString();
}

double CalculaBaseDifal(const db::Database& db, const QString& forma_calculo_difal, double valor_mercadoria, double diferencial_aliquota,
                        double aliquota_estado_origem, double aliquota_icms_interno, double libera_base_dif_aliquota,
                        double base_diferencial_aliquota)
{
    db::Query q(db);
    q.sql() << "SELECT KAVRO_MAT.PKG_ITEM_ENTRADA.CALCULA_BASE_DIF_ALIQUOTA(:p_forma_calculo_difal, :p_valor_mercadoria,"
            << " :p_diferencial_aliquota, :p_aliquota_estado_origem, :p_aliquota_icms_interno, :p_libera_base_dif_aliquota,"
            << " :p_base_diferencial_aliquota) base_diferencial_aliquota FROM KAVRO.DUAL";
    q.paramByName("p_forma_calculo_difal").setAsString(forma_calculo_difal);
    q.paramByName("p_valor_mercadoria").setAsFloat(valor_mercadoria);
    q.paramByName("p_diferencial_aliquota").setAsFloat(diferencial_aliquota);
    q.paramByName("p_aliquota_estado_origem").setAsFloat(aliquota_estado_origem);
    q.paramByName("p_aliquota_icms_interno").setAsFloat(aliquota_icms_interno);
    q.paramByName("p_libera_base_dif_aliquota").setAsFloat(libera_base_dif_aliquota);
    q.paramByName("p_base_diferencial_aliquota").setAsFloat(base_diferencial_aliquota);
    q.open();
    return q.isEmpty() ? 0 : q.fieldByName("base_diferencial_aliquota").asFloat();
}

double CalculaValorDifal(const db::Database& db, const QString& forma_calculo_difal, double valor_mercadoria, double diferencial_aliquota,
                         double aliquota_estado_origem, double aliquota_icms_interno, double base_diferencial_aliquota)
{
    db::Query q(db);
    // The package takes the base third and the internal rate before the origin rate, unlike the
    // parameter order of this function. All of them are numbers, so a swap would go unnoticed by
    // the compiler.
    q.sql() << "SELECT KAVRO_MAT.PKG_ITEM_ENTRADA.CALCULA_VALOR_DIF_ALIQUOTA(:p_forma_calculo_difal, :p_valor_mercadoria,"
            << " :p_base_diferencial_aliquota, :p_diferencial_aliquota, :p_aliquota_icms_interno, :p_aliquota_estado_origem)"
            << " Valor_Diferencial_Aliquota FROM KAVRO.DUAL";
    q.paramByName("p_forma_calculo_difal").setAsString(forma_calculo_difal);
    q.paramByName("p_valor_mercadoria").setAsFloat(valor_mercadoria);
    q.paramByName("p_base_diferencial_aliquota").setAsFloat(base_diferencial_aliquota);
    q.paramByName("p_diferencial_aliquota").setAsFloat(diferencial_aliquota);
    q.paramByName("p_aliquota_icms_interno").setAsFloat(aliquota_icms_interno);
    q.paramByName("p_aliquota_estado_origem").setAsFloat(aliquota_estado_origem);
    q.open();
    return q.isEmpty() ? 0 : q.fieldByName("Valor_Diferencial_Aliquota").asFloat();
}

void CalculaDifal(const db::Database& db, const QString& forma_calculo_difal, double& valor, double& base, double valor_mercadoria,
                  double diferencial_aliquota, double aliquota_estado_origem, double aliquota_icms_interno,
                  double libera_base_dif_aliquota, double base_diferencial_aliquota)
{
    // Zeroed first, so both outputs are 0 if the base call throws. The earlier base arrives by
    // value in base_diferencial_aliquota and survives this even when the caller passes the same
    // variable.
    valor = 0;
    base = 0;
    base = CalculaBaseDifal(db, forma_calculo_difal, valor_mercadoria, diferencial_aliquota, aliquota_estado_origem, aliquota_icms_interno,
                            libera_base_dif_aliquota, base_diferencial_aliquota);
    valor = CalculaValorDifal(db, forma_calculo_difal, valor_mercadoria, diferencial_aliquota, aliquota_estado_origem,
                              aliquota_icms_interno, base);
}

// ---- the item editor's DIFAL ----

QString formaCalculoDifalItem(const db::Database& db, const db::Query& item, const db::Query& nota, bool boletimOcorrencia)
{
    if (boletimOcorrencia)
        return campos::texto(item, "FORMA_CALCULO_DIFAL");
    // The other party's state is the origin and the company's state the destination; swapping them
    // would select the rules of the opposite direction.
    return BuscaFormaCalculoDifal(db, campos::texto(item, "CODIGO_SITUACAO_TRIBUTARIA"), campos::texto(nota, "UF_CLIENTE_FORNECEDOR"),
                                  campos::texto(nota, "UF_EMPRESA"), campos::numero(nota, "CODIGO_FORNECEDOR"),
                                  campos::numero(item, "CODIGO_MATERIAL"), qint64(campos::numero(nota, "SEQUENCIAL_CATEGORIA_ENTRADA")),
                                  qint64(campos::numero(nota, "NATUREZA_ESTABELECIMENTO")), campos::numero(nota, "ENQUADRAMENTO"),
                                  campos::numero(item, "ID_CLASSIFICACAO_FISCAL"), campos::numero(item, "CODIGO_NATUREZA_OPERACAO"),
                                  db::convert::toDateTime(campos::valor(nota, "DATA_ENTRADA")).date());
}

namespace {
// Writes the form when the routine ends, by whatever path.
struct FormaAoFim {
    db::Query& item;
    QString forma;
    bool escreve = true;
    // Runs on early returns and while an exception unwinds, which is how the form reaches the row
    // even when a package call fails. The row is held by reference and must outlive the object.
    ~FormaAoFim()
    {
        if (!escreve)
            return;
        campos::edita(item);
        campos::grava(item, "FORMA_CALCULO_DIFAL", forma);
    }
};
} // namespace

void calculaDifalItem(const db::Database& db, db::Query& item, const db::Query& nota, bool boletimOcorrencia, bool monofasico,
                      bool liberaBase)
{
    // The form is found before the guard exists, so a failure in that search leaves the row
    // untouched.
    FormaAoFim fim{item, formaCalculoDifalItem(db, item, nota, boletimOcorrencia)};
    if (!(campos::numero(item, "VALOR_MERCADORIA") > 0) || monofasico)
        return;
    double valor = 0;
    double base = 0;
    CalculaDifal(db, fim.forma, valor, base, campos::numero(item, "BASE_CALCULO_ICMS"), campos::numero(item, "DIFERENCIAL_ALIQUOTA"),
                 campos::numero(item, "ALIQUOTA_ESTADO_ORIGEM"), campos::numero(item, "ALIQUOTA_ICMS_INTERNO"), liberaBase ? 1 : 0,
                 campos::numero(item, "BASE_DIFERENCIAL_ALIQUOTA"));
    // Written only after both package calls have succeeded; a failure there leaves the old base
    // and value in place.
    campos::edita(item);
    campos::grava(item, "VALOR_DIFERENCIAL_ALIQUOTA", valor);
    campos::grava(item, "BASE_DIFERENCIAL_ALIQUOTA", base);
}

bool recalculaDifalItemPermitido(const db::Query& item, const db::Query& nota)
{
    // Only the first letter counts, in either case, after trimming. An empty status is not among
    // the refused ones and passes.
    const QString situacao = campos::texto(nota, "SITUACAO").trimmed().left(1).toUpper();
    if (situacao == QLatin1String("C") || situacao == QLatin1String("F") || situacao == QLatin1String("O") || situacao == QLatin1String("R"))
        return false;
    if (!item.editing())
        return false;
    for (const char* c : {"CODIGO_MATERIAL", "ID_CLASSIFICACAO_FISCAL", "CODIGO_NATUREZA_OPERACAO", "CODIGO_SITUACAO_TRIBUTARIA"})
        if (campos::texto(item, c).trimmed().isEmpty())
            return false;
    return true;
}

std::vector<std::pair<QString, EstadoCampo>> estadosGrupoDifal(const QString& tipoNatureza, bool monofasico, bool cteDifal,
                                                               bool impostoEntradaAutomatico)
{
    // The single-phase test binds only to the "FE" part, so a CT-e with DIFAL opens the group even
    // for a single-phase item.
    const bool aberto = (tipoNatureza == QLatin1String("FE") && !monofasico) || cteDifal;
    const EstadoCampo e = aberto ? EstadoCampo::Aberto : EstadoCampo::Inativo;
    std::vector<std::pair<QString, EstadoCampo>> r;
    // With the automatic rules on, the list holds just the last two fields and says nothing of the
    // other three.
    if (!impostoEntradaAutomatico) {
        r.emplace_back(QStringLiteral("DBEdit45"), EstadoCampo::Inativo);
        if (aberto) {
            r.emplace_back(QStringLiteral("DBEdit37"), EstadoCampo::Aberto);
            r.emplace_back(QStringLiteral("Edt_AliquotaEstadoOrigem"), EstadoCampo::Aberto);
        } else {
            r.emplace_back(QStringLiteral("DBEdit37"), EstadoCampo::Inativo);
            r.emplace_back(QStringLiteral("Edt_AliquotaEstadoOrigem"), EstadoCampo::Inativo);
        }
    }
    r.emplace_back(QStringLiteral("DBEditBASEDIFERENCIAL"), e);
    r.emplace_back(QStringLiteral("CKLIBERABASEDIF"), e);
    return r;
}

PartilhaDifal calculaDifalPartilha(const db::Database& db, db::Query& item, const db::Query& nota, bool boletimOcorrencia)
{
    const auto v = [&item](const char* c) { return campos::numero(item, c); };
    const auto grava = [&item](const char* c, double x) { campos::grava(item, c, x); };
    // an end-state rate of 100 or more leaves nothing to split (and no base to gross up)
    if (v("DIFAL_ALIQUOTA_ICMS_DESTINO") >= 100)
        return PartilhaDifal::AliquotaDestinoInvalida;
    // Comes after the refusal above, which must leave the row unchanged. From here on every exit
    // also stores the form.
    campos::edita(item);
    FormaAoFim fim{item, formaCalculoDifalItem(db, item, nota, boletimOcorrencia)};
    // A share of 100 gives the whole split amount to the end state. These defaults go into the row
    // before the values are read below, so the calculation already uses them; a negative share is
    // not replaced and ends in the zeroing branch.
    if (campos::nulo(item, "DIFAL_PERCENTUAL_PARTILHA") || v("DIFAL_PERCENTUAL_PARTILHA") == 0)
        grava("DIFAL_PERCENTUAL_PARTILHA", 100);
    if (campos::nulo(item, "DIFAL_PERCENTUAL_POBREZA") || v("DIFAL_PERCENTUAL_POBREZA") < 0)
        grava("DIFAL_PERCENTUAL_POBREZA", 0);

    const double destino = v("DIFAL_ALIQUOTA_ICMS_DESTINO");
    const double interestadual = v("DIFAL_ALIQUOTA_INTERESTADUAL");
    const double partilha = v("DIFAL_PERCENTUAL_PARTILHA");
    const double pobreza = v("DIFAL_PERCENTUAL_POBREZA");
    const double reducao = v("DIFAL_ALIQUOTA_REDUCAO_DESTINO");
    const double baseIcms = v("BASE_CALCULO_ICMS");
    if (!(destino > 0 && interestadual > 0 && partilha > 0)) {
        for (const char* c : {"DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO", "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_VALOR_COMBATE_POBREZA"})
            grava(c, 0);
        return destino > 0 ? PartilhaDifal::Zerada : PartilhaDifal::SemAliquotaDestino;
    }
    // The defaults and the form are already set by now, but the four result fields keep their
    // former values.
    if (!(v("VALOR_MERCADORIA") > 0))
        return PartilhaDifal::SemMercadoria;

    const QString& forma = fim.forma;
    const double dif = CalculaDiferencialAliquota(db, destino, interestadual);
    // The end-state rate stands in for the internal rate and the interstate rate for the origin
    // rate. The two zeros mean no released base and no earlier base.
    const double base = CalculaBaseDifal(db, forma, baseIcms, dif, interestadual, destino, 0, 0);
    double total = CalculaValorDifal(db, forma, baseIcms, dif, interestadual, destino, base);
    const double icmsOrigem = arredondaMeioPar(interestadual * baseIcms / 100, 2);
    if (forma != QLatin1String("U")) {
        if (!(reducao > 0) && !(pobreza > 0)) {
            grava("DIFAL_BASE_ICMS_DESTINO", base);
        } else {
            // Takes the origin tax out of the base, applies the reduction and grosses up by the
            // end-state rate plus the fund. With a base of 1000, rates of 12 and 18 and a fund of
            // 2: g = 1000 - 120 = 880, j = 0.20, baseFim = 880 / 0.8 = 1100 and total = 220 - 120
            // = 100. A reduction of 10 would lower g to 792 and baseFim to 990.
            double g = RedondaValores(baseIcms - icmsOrigem, 2);
            if (reducao > 0)
                g = RedondaValores(g - reducao * g / 100, 2);
            double j = (destino + pobreza) / 100;
            // Keeps the divisor below above zero: with 90 and a fund of 10, j would be 1, so the
            // fund is left out and j becomes 0.9.
            if (j >= 1 && destino < 100)
                j = destino / 100;
            const double baseFim = RedondaValores(g / (1 - j), 2);
            grava("DIFAL_BASE_ICMS_DESTINO", baseFim);
            total = RedondaValores(j * baseFim, 2) - icmsOrigem;
        }
        // Taken on the plain ICMS base, not on the grossed-up one: 2 % of 1000 is 20 in the
        // example above.
        const double fundo = pobreza > 0 ? RedondaValores(pobreza / 100 * baseIcms, 2) : 0;
        const double valorDestino = RedondaValores((total - fundo) * partilha / 100, 2);
        grava("DIFAL_VALOR_COMBATE_POBREZA", fundo);
        grava("DIFAL_VALOR_ICMS_DESTINO", valorDestino);
        // The start state gets the remainder, so the three parts add up to the total within the
        // rounding. A total of 100, a fund of 20 and a share of 60 give 48 to the end state and 32
        // here.
        grava("DIFAL_VALOR_ICMS_INICIO", RedondaValores(total - fundo - valorDestino, 2));
    } else {
        grava("DIFAL_BASE_ICMS_DESTINO", base);
        double baseFundo = base;
        if (reducao > 0) {
            // The reduced base serves the total and the fund, while the stored base stays
            // unreduced. With a base of 1000, a reduction of 10 and rates of 12 and 18: baseFundo
            // = 900 and total = 162 - 120 = 42.
            baseFundo = Redonda(base - reducao * base / 100, 2);
            total = arredondaMeioPar(destino / 100 * baseFundo, 2) - icmsOrigem;
        }
        // In this form the fund is not deducted before the split. A total of 42 with a share of 60
        // gives 25.20 and 16.80, and a fund of 2 on 900 adds 18 in its own field. Each part is
        // rounded by itself.
        grava("DIFAL_VALOR_ICMS_DESTINO", arredondaMeioPar(partilha / 100 * total, 2));
        grava("DIFAL_VALOR_ICMS_INICIO", arredondaMeioPar(total * ((100 - partilha) / 100), 2));
        grava("DIFAL_VALOR_COMBATE_POBREZA", pobreza > 0 ? arredondaMeioPar(pobreza / 100 * baseFundo, 2) : 0);
    }
    return PartilhaDifal::Calculada;
}

} // namespace kavro::inbound
