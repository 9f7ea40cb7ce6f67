/*
 * Works out the exonerated ICMS of an inbound item row and decides which of the editor's
 * exoneration fields are open. A short-lived object reads the item and invoice rows, asks the
 * fiscal tables through an interface and writes the result back into the item row. The method name
 * picks the route: a SUFRAMA step where the method has one, then eligibility, then a value by base
 * or by gross-up. The SUFRAMA step must come first, because failing eligibility clears what the
 * item holds.
 */
#include "inbound/tributos/DesoneracaoIcmsItem.h"

#include "inbound/nota/CamposLinha.h"


namespace kavro::inbound {

// ---- the database ----

bool FonteDesoneracaoIcmsBanco::possuiBeneficioIcms(const QString& codigo_situacao_tributaria, double codigo_empresa)
{
    db::Query q(base_);
    q.sql() << "SELECT CODIGO_BENEFICIO FROM KAVRO_FIS.EMPRESA_BENEFICIO_ICMS"
            << " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND CODIGO_SITUACAO_TRIBUTARIA = :CODIGO_SITUACAO_TRIBUTARIA";
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigo_empresa);
    q.paramByName("CODIGO_SITUACAO_TRIBUTARIA").setAsString(codigo_situacao_tributaria);
    q.open();
    return !q.isEmpty();
}

QString FonteDesoneracaoIcmsBanco::codigoAjusteDesoneracao(const QString& uf, double sequencial_categoria_entrada)
{
    // Several rows may match the state and category; the ordering makes the lowest
    // ID_CATEGORIA_AJUSTES_EFD win, whatever order the database would pick by itself.
    db::Query q(base_);
    q.sql() << "SELECT CODIGO_AJUSTE COD_AJUSTE_ICMS_DESONERADO, ID_HISTORICO_ICMS FROM KAVRO_MAT.CATEGORIA_AJUSTES_EFD"
            << " WHERE UF = :UF AND SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA AND FINALIDADE = 'ID'"
            << " ORDER BY ID_CATEGORIA_AJUSTES_EFD";
    q.paramByName("UF").setAsString(uf);
    q.paramByName("SEQUENCIAL_CATEGORIA_ENTRADA").setAsFloat(sequencial_categoria_entrada);
    q.open();
    return q.isEmpty() ? QString() : campos::texto(q, "COD_AJUSTE_ICMS_DESONERADO");
}

int FonteDesoneracaoIcmsBanco::exigeBeneficioFiscalIcms(double codigo_empresa)
{
    db::Query q(base_);
    q.sql() << "SELECT COALESCE(EXIGE_BENEFICIO_FISCAL_ICMS, 0) EXIGE FROM KAVRO_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName("CODIGO_EMPRESA").setAsFloat(codigo_empresa);
    q.open();
    return q.isEmpty() ? 0 : int(campos::numero(q, "EXIGE"));
}

// ---- the calculation ----

namespace {

// One run of the calculation on the item row: the definitions of the methods.
class CalculoDesoneracao {
public:
    CalculoDesoneracao(db::Query& item, const db::Query& nota, const SituacaoDesoneracao& s, IFonteDesoneracaoIcms& fonte)
        : item_(item), nota_(nota), s_(s), fonte_(fonte)
    {
    }

    double aliquota() const { return campos::numero(item_, "ALIQUOTA_DESONERACAO"); }
    double resolucao() const { return campos::numero(item_, "POSSUI_RESOLUCAO_ICMS_SEFAZ"); }
    QString suframa() const { return campos::texto(nota_, "SUFRAMA").trimmed(); }
    int tipo() const { return s_.V_CodigoTipoTributacao; }

    bool elegivel()
    {
        // The tests stop at the first failure, so the benefit table is asked only when the
        // company's setting is exactly 1 and the item's rate is above 0.
        const double empresa = campos::numero(nota_, "CODIGO_EMPRESA");
        return fonte_.exigeBeneficioFiscalIcms(empresa) == 1 && aliquota() > 0
               && fonte_.possuiBeneficioIcms(s_.V_CodigoSituacaoTributaria, empresa);
    }

    // The SUFRAMA rule: True when it applied (and set the value by base).
    bool regraSuframa()
    {
        const bool orgaoPublico = campos::numero(nota_, "ORGAO_PUBLICO") == 1;
        bool valida = false;
        // The registration counts only with both dates present, and an entry at the very moment of
        // validity still passes. A missing date leaves valida false, so only a public body gets
        // further.
        if (!suframa().isEmpty() && !campos::nulo(nota_, "DATA_ENTRADA") && !campos::nulo(nota_, "DATA_VALIDADE_SUFRAMA"))
            valida = db::convert::toDateTime(campos::valor(nota_, "DATA_ENTRADA"))
                     <= db::convert::toDateTime(campos::valor(nota_, "DATA_VALIDADE_SUFRAMA"));
        if (!valida && !orgaoPublico)
            return false;
        // The benefit and the resolution play no part here. Reason 8 needs a public body with an
        // empty SUFRAMA text; the other cases that get this far take 7.
        define(porBase(), orgaoPublico && suframa().isEmpty() ? 8 : 7, false);
        return true;
    }

    // resolution not 0 (by the caller's test): the gross-up with code; otherwise by base
    void porBaseOuPorDentro(bool porDentro)
    {
        if (porDentro)
            definePorDentro(false);
        else
            define(porBase(), 9, false);
    }

    // The deferral rule of a taxed situation.
    void regraDiferimento()
    {
        // V_Diferimento 1 takes the plain gross-up. V_Diferimento 0 with V_CodigoTipoReducao of 1
        // or more takes the one with reduction, provided REDUCAO_ICMS is above 0. The rest clear
        // the item, for instance V_Diferimento 2.
        if (s_.V_Diferimento != 0 || s_.V_CodigoTipoReducao < 1) {
            if (s_.V_Diferimento == 1)
                definePorDentro(false);
            else
                limpa();
        } else if (campos::numero(item_, "REDUCAO_ICMS") > 0) {
            definePorDentro(true);
        } else {
            limpa();
        }
    }

    void limpa()
    {
        // Without a value above 0 the row is not put into edit, and its reason and code stay too.
        if (!(campos::numero(item_, "VALOR_DESONERACAO") > 0))
            return;
        campos::edita(item_);
        campos::grava(item_, "VALOR_DESONERACAO", 0.0);
        campos::grava(item_, "MOTIVO_DESONERACAO_ICMS", QVariant());
        campos::grava(item_, "COD_AJUSTE_ICMS_DESONERADO", QVariant());
    }

    QString aviso;

private:
    double porBase() const { return aliquota() / 100 * campos::numero(item_, "BASE_CALCULO_ICMS"); }

    // The gross-up divides by (1 - rate / 100): a rate of 100 % or more keeps what the item holds.
    void definePorDentro(bool comReducao)
    {
        const double a = aliquota() / 100;
        if (a >= 1) {
            aviso = QStringLiteral("A alíquota de desoneração (%1%) não permite o cálculo por dentro do valor desonerado."
                                   " O valor da desoneração foi mantido. Por favor verifique.")
                        .arg(aliquota());
            return;
        }
        const double mercadoria = campos::numero(item_, "VALOR_MERCADORIA");
        // With goods of 1000 and a rate of 20, the plain form gives 1000 / 0.8 x 0.2 = 250. A
        // reduction of 10 gives (1 - 0.2 x 0.9) x 1000 / 0.8 - 1000 = 25, and one of 100 gives 250
        // again.
        const double valor = comReducao
                                 ? (1 - a * (1 - campos::numero(item_, "REDUCAO_ICMS") / 100)) * mercadoria / (1 - a) - mercadoria
                                 : mercadoria / (1 - a) * a;
        define(valor, 9, true);
    }

    // A value not above 0 is still written, but reason and code then keep what the row had.
    void define(double valor, int motivo, bool comCodigo)
    {
        campos::edita(item_);
        campos::grava(item_, "VALOR_DESONERACAO", valor);
        if (!(valor > 0))
            return;
        campos::grava(item_, "MOTIVO_DESONERACAO_ICMS", QString::number(motivo));
        if (comCodigo)
            campos::grava(item_, "COD_AJUSTE_ICMS_DESONERADO", codigo());
    }

    QString codigo()
    {
        // A code already on the item wins over the table; once limpa has emptied it, the next
        // gross-up looks it up again.
        const QString proprio = campos::texto(item_, "COD_AJUSTE_ICMS_DESONERADO").trimmed();
        if (!proprio.isEmpty())
            return proprio;
        return fonte_.codigoAjusteDesoneracao(campos::texto(nota_, "UF_EMPRESA"), campos::numero(nota_, "SEQUENCIAL_CATEGORIA_ENTRADA"));
    }

    db::Query& item_;
    const db::Query& nota_;
    const SituacaoDesoneracao& s_;
    IFonteDesoneracaoIcms& fonte_;
};

} // namespace

QString calculaDesoneracaoIcms(db::Query& item, const db::Query& nota, const QString& metodo, const SituacaoDesoneracao& situacao,
                               IFonteDesoneracaoIcms& fonte)
{
    const QString m = metodo.trimmed();
    const bool metodoM = m == QLatin1String("METODO_M");
    const bool metodoH = m == QLatin1String("METODO_H");
    const bool metodoOP = m == QLatin1String("METODO_O") || m == QLatin1String("METODO_P");
    if (!metodoM && !metodoH && !metodoOP && m != QLatin1String("METODO_E"))
        return {};
    CalculoDesoneracao c(item, nota, situacao, fonte);
    // For these two methods a SUFRAMA text ends the work whatever its validity, and a value
    // already on the item stays.
    if (metodoOP && !c.suframa().isEmpty())
        return {};
    if ((metodoM || metodoH) && c.regraSuframa())
        return {};
    if (!c.elegivel()) {
        c.limpa();
        return {};
    }
    if (metodoM) {
        // Here any resolution other than 0 counts: type 1 goes to the deferral rule, the other
        // types to the gross-up. With resolution 0 every type is valued by base.
        if (c.tipo() == 1 && c.resolucao() != 0)
            c.regraDiferimento();
        else
            c.porBaseOuPorDentro(c.tipo() != 1 && c.resolucao() != 0);
        return c.aviso;
    }
    // "METODO_E" and the methods that follow it
    if (c.resolucao() != 1)
        return {};
    // Reached only with a resolution of exactly 1; with any other, an eligible item keeps the
    // exoneration it had.
    if (c.tipo() == 1)
        c.regraDiferimento();
    else
        c.porBaseOuPorDentro(true);
    return c.aviso;
}

ConfiguracaoDesoneracao configuraDesoneracao(const EntradaConfiguraDesoneracao& e)
{
    ConfiguracaoDesoneracao r;
    if (e.monofasica)
        return r;
    r.aplica = true;
    bool aliquotaAberta = e.regimeEspecial == 1;
    if (e.solicitaBoletimOcorrencia == 1
        && (e.possuiMotivo || (e.exigeBeneficioFiscalIcms && e.exigeBeneficioFiscalIcms() == 1)))
        aliquotaAberta = true;
    r.estados = {{QStringLiteral("Edt_AliquotaDesoneracao"), aliquotaAberta ? EstadoCampo::Aberto : EstadoCampo::Bloqueado},
                 {QStringLiteral("Edt_ValorDesoneracao"), e.liberaMarcada ? EstadoCampo::Aberto : EstadoCampo::Bloqueado}};
    r.liberaHabilitada = aliquotaAberta;
    // Needs both settings at 0, so the fields are never zeroed while the rate is open.
    r.zeraCampos = e.solicitaBoletimOcorrencia == 0 && !e.possuiMotivo && e.regimeEspecial == 0;
    return r;
}

} // namespace kavro::inbound
