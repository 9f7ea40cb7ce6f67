/*
 * Checks the fiscal codes of an inbound item against their registers and, for the tax situations,
 * also sets which rate and value fields may be edited. Each check reads its row through
 * LeiturasCaminhada, shows a message when it refuses, and answers false. The reads are remembered
 * under text keys, whereas messages, field values and edit states are produced on each call,
 * outside the remembered part. Controls and release boxes may be null, in which case the steps on
 * them are skipped. How much still happens after a refusal differs between the ICMS, IPI and
 * PIS/Cofins checks, so their order of steps matters.
 */
#include "inbound/tributos/ValidacoesFiscaisItem.h"

#include "inbound/tributos/LeiturasCaminhada.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <optional>

namespace kavro::inbound {
namespace {
namespace validacoesfiscais {

// Resolved by name for each query, so this unit holds no connection of its own.
db::Database baseDados() { return db::Database::named(QStringLiteral("Data_Base")); }

// A field counts as positive when its value is greater than 0.
bool positivo(IEdicaoFiscal* campo)
{
    // A missing control, a control without field and a Null value all answer false, so the rate
    // and value checks treat them like 0.
    const db::Field* f = campo ? campo->campo() : nullptr;
    return f && !f->isNull() && f->asFloat() > 0;
}

// Writes a real 0 rather than Null into the field behind the control; without control or field
// nothing happens.
void zera(IEdicaoFiscal* campo)
{
    if (db::Field* f = campo ? campo->campo() : nullptr)
        f->setValue(0);
}

void habilitaCaixa(ICaixaLibera* c, bool habilita)
{
    if (c)
        c->habilita(habilita);
}

void aplicaEstadoCampo(IEdicaoFiscal* campo, EstadoCampo estado)
{
    if (campo)
        campo->aplicaEstado(estado);
}

void erro(const QString& texto) { ui::dialogs().error(texto); }

// Up to 15 significant digits and no trailing zeros, so CFOP 1102 reads "1102" both in the
// messages and in the keys of the remembered reads.
QString numeroTexto(double v) { return QString::number(v, 'g', 15); }

// Holds a row of any of the three situation registers. operacao and aliquotaZero are filled for
// IPI and PIS/Cofins, diferimento for ICMS only; the members that do not apply keep their
// defaults, and encontrada false means that the code has no row.
struct Situacao {
    bool encontrada = false;
    QString operacao;
    int tipo = 0;
    int aliquotaZero = 0;
    double diferimento = 0;
};

// One tax-situation row by its code.
Situacao leSituacaoBanco(const QString& tabela, const QString& colunaCodigo, const QString& codigo, bool comOperacao)
{
    Situacao s;
    db::Query q(baseDados());
    // Identifiers from the fixed list of this unit only.
    q.sql() << QStringLiteral("select CODIGO_TIPO_TRIBUTACAO, %1 from %2 where %3 = :codigo")
                   .arg(comOperacao ? QStringLiteral("OPERACAO, TRIBUTADO_ALIQUOTA_ZERO") : QStringLiteral("DIFERIMENTO"),
                        tabela, colunaCodigo);
    // Bound as text because the codes carry leading zeros, as 090 does, which a number would lose.
    q.paramByName("codigo").setAsString(codigo);
    q.open();
    if (q.eof())
        return s;
    s.encontrada = true;
    s.tipo = q.fieldByName("CODIGO_TIPO_TRIBUTACAO").asInteger();
    if (comOperacao) {
        s.operacao = q.fieldByName("OPERACAO").asString();
        s.aliquotaZero = q.fieldByName("TRIBUTADO_ALIQUOTA_ZERO").asInteger();
    } else {
        s.diferimento = q.fieldByName("DIFERIMENTO").asFloat();
    }
    return s;
}

// The same row once per walk over the items (LeiturasCaminhada).
Situacao leSituacao(const QString& tabela, const QString& colunaCodigo, const QString& codigo, bool comOperacao)
{
    // The key leaves out comOperacao, which works because each table is always read with the same
    // setting. Reading one table both ways would hand the second reader a row with the other
    // fields at their defaults.
    return LeiturasCaminhada::lembra<Situacao>(tabela + u'|' + codigo,
                                               [&] { return leSituacaoBanco(tabela, colunaCodigo, codigo, comOperacao); });
}

// Answers 0 when the category is blank, not a number or not registered, and 0 is the answer that
// keeps the rate and value checks of the ICMS validation in force.
double ressarcimentoSt(const QString& categoria)
{
    bool ok = false;
    const double chave = categoria.trimmed().toDouble(&ok);
    const double sequencial = ok ? chave : 0;
    // The key is built from the parsed number, not from the text, so " 12" and "12" share one
    // read.
    return LeiturasCaminhada::lembra<double>(QStringLiteral("RESSARCIMENTO_ST|") + QString::number(sequencial, 'g', 15), [sequencial] {
        db::Query q(baseDados());
        q.sql() << "select ressarcimento_st from kavro_mat.categoria_nota_entrada"
                << " where sequencial_categoria_entrada = :sequencial_categoria_entrada";
        q.paramByName("sequencial_categoria_entrada").setAsFloat(sequencial);
        q.open();
        return q.eof() ? 0.0 : q.fieldByName("ressarcimento_st").asFloat();
    });
}

// A credit (type or base) allowed for a CFOP: found, and its description.
struct CreditoCfop {
    bool encontrado = false;
    QString descricao;
};

// The credit (type or base) allowed for the CFOP: the description control's field takes its description
// (or an empty text, with the refusal).
bool validaCreditoCfop(db::Field* campo, double cfop, double credito, const QString& tabelaCredito, const QString& tabelaCfop,
                       const QString& colunaCfop, const QString& mensagem)
{
    // The key names only the link table, because each link table is always used with the same
    // credit table and column. Type 5 and base 5 for CFOP 1102 thus get separate entries.
    const CreditoCfop c = LeiturasCaminhada::lembra<CreditoCfop>(
        tabelaCfop + u'|' + QString::number(cfop, 'g', 15) + u'|' + QString::number(credito, 'g', 15), [&] {
        db::Query q(baseDados());
        // Identifiers from the fixed list of this unit only.
        q.sql() << "/*PRG #1757*/"
                << QStringLiteral("select t.codigo_credito \"Código\", t.descricao \"Descrição\"")
                << QStringLiteral("  from %1 t").arg(tabelaCredito)
                << QStringLiteral("  join %1 tc on t.codigo_credito = tc.%2").arg(tabelaCfop, colunaCfop)
                << " where tc.codigo_natureza_operacao = :codigo_natureza_operacao"
                << "   and t.codigo_credito = :codigo_credito"
                << " order by t.codigo_credito";
        q.paramByName("codigo_natureza_operacao").setAsFloat(cfop);
        q.paramByName("codigo_credito").setAsFloat(credito);
        q.open();
        // The field is found by the quoted alias of the select, accents included, so the two must
        // be changed together.
        return q.eof() ? CreditoCfop{} : CreditoCfop{true, q.fieldByName(QStringLiteral("Descrição")).asString()};
    });
    // Done outside the remembered read, so that each item gets its description or its message even
    // when the answer comes from an earlier item.
    if (c.encontrado) {
        if (campo)
            campo->setValue(c.descricao);
        return true;
    }
    // Clears the description, so that the text of a previously accepted credit does not stay
    // beside a refused one.
    if (campo)
        campo->setValue(QString());
    erro(mensagem + numeroTexto(cfop) + QStringLiteral("! "));
    return false;
}

} // namespace validacoesfiscais
} // namespace

// The box alone decides between released and held. Without a box the field keeps its present
// state, and the answer is true in every case.
bool LiberaEdicaoCampo(IEdicaoFiscal* campo, ICaixaLibera* libera)
{
    if (libera)
        validacoesfiscais::aplicaEstadoCampo(campo, libera->marcada() ? EstadoCampo::Liberado : EstadoCampo::Retido);
    return true;
}

// Releases the value only when the box is marked and both base and rate are above 0. With base 100
// and rate 0 the box is disabled and the value is held even if the box is still marked.
bool LiberaEdicaoCampoCondicional(IEdicaoFiscal* base, IEdicaoFiscal* aliquota, IEdicaoFiscal* valor, ICaixaLibera* libera)
{
    if (!libera)
        return true;
    const bool positivos = validacoesfiscais::positivo(base) && validacoesfiscais::positivo(aliquota);
    validacoesfiscais::habilitaCaixa(libera, positivos);
    validacoesfiscais::aplicaEstadoCampo(valor, libera->marcada() && positivos ? EstadoCampo::Liberado : EstadoCampo::Retido);
    return true;
}

// A refusal for a rate or value does not end the method: the edit states are still applied, so the
// user can correct the field. Only an unregistered code returns early and leaves the controls
// untouched.
bool ValidaSituacaoTributariaICMS(const QString& situacao, bool valida, IEdicaoFiscal* aliquota, double transferenciaIcms,
                                  IEdicaoFiscal* valor, ICaixaLibera* libera, const QString& categoriaEntrada, double regimeEspecial)
{
    const double ressarcimento = validacoesfiscais::ressarcimentoSt(categoriaEntrada);
    const validacoesfiscais::Situacao s = validacoesfiscais::leSituacao(QStringLiteral("KAVRO_FIS.SITUACAO_TRIBUTARIA"), QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"),
                                  situacao, false);
    if (!s.encontrada) {
        validacoesfiscais::erro(QStringLiteral("Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!"));
        return false;
    }
    bool resultado = true;
    // The amounts are demanded only for a taxed situation (type 1), when valida asks for it and
    // the entry category has no ST reimbursement.
    if (ressarcimento == 0 && valida && s.tipo == 1) {
        if (!validacoesfiscais::positivo(aliquota)) {
            validacoesfiscais::erro(QStringLiteral("A alíquota de ICMS deve ser maior que zero. Por favor verifique!"));
            // A value of 0 is accepted when the situation has deferral, as the tax may then be
            // wholly postponed; the rate must be above 0 all the same.
            resultado = false;
        } else if (!validacoesfiscais::positivo(valor) && s.diferimento == 0) {
            validacoesfiscais::erro(QStringLiteral("O valor de ICMS deve ser maior que zero. Por favor verifique!"));
            resultado = false;
        }
    }
    // An ICMS transfer and the special regime follow the same rules from here on, with situation
    // 090 as their exception.
    const bool especial = transferenciaIcms == 1 || regimeEspecial == 1;
    const bool s090 = situacao == QLatin1String("090");
    // A type other than 1 locks and clears the rate in two cases: an ordinary item when valida is
    // false, or a transfer or special-regime item whose code is not 090. So an ordinary item of
    // type 2 is cleared with valida false and left open with valida true, while a transfer with
    // 090 stays open in both.
    if (s.tipo != 1 && ((!valida && transferenciaIcms == 0 && regimeEspecial == 0) || (especial && !s090))) {
        validacoesfiscais::aplicaEstadoCampo(aliquota, EstadoCampo::Bloqueado);
        validacoesfiscais::zera(aliquota);
        validacoesfiscais::zera(valor);
    } else {
        validacoesfiscais::aplicaEstadoCampo(aliquota, EstadoCampo::Aberto);
    }
    if (libera) {
        // The value can be released by hand for a taxed situation, and also for 090 under a
        // transfer or the special regime, where the amounts were not cleared above.
        const bool tributavel = s.tipo == 1 || (especial && s090);
        validacoesfiscais::habilitaCaixa(libera, tributavel);
        validacoesfiscais::aplicaEstadoCampo(valor, libera->marcada() && tributavel ? EstadoCampo::Liberado : EstadoCampo::Retido);
    }
    return resultado;
}

// Unlike the ICMS check, each refusal here returns at once, so the fields and the box keep the
// state they had before the call.
bool ValidaSituacaoTributariaIPI(const QString& situacao, bool valida, IEdicaoFiscal* aliquota, IEdicaoFiscal* valor, ICaixaLibera* libera)
{
    const validacoesfiscais::Situacao s = validacoesfiscais::leSituacao(QStringLiteral("KAVRO_FIS.SITUACAO_TRIBUTARIA_IPI"), QStringLiteral("CODIGO_SITUACAO_IPI"),
                                  situacao, true);
    if (!s.encontrada) {
        validacoesfiscais::erro(QStringLiteral("Código Situação Tributária de IPI não cadastrado. Por Favor verifique!"));
        return false;
    }
    // E marks an entry operation; a code registered for any other operation is refused even though
    // it exists.
    if (s.operacao != QLatin1String("E")) {
        validacoesfiscais::erro(QStringLiteral("Código Situação Tributária de IPI informado não é de operações de entrada. Por Favor verifique!"));
        return false;
    }
    // A taxed situation flagged as zero rate is spared, since its rate and value are rightly 0.
    if (s.tipo == 1 && s.aliquotaZero == 0 && valida) {
        if (!validacoesfiscais::positivo(aliquota)) {
            validacoesfiscais::erro(QStringLiteral("A alíquota de IPI deve ser maior que zero. Por favor verifique!"));
            return false;
        }
        if (!validacoesfiscais::positivo(valor)) {
            validacoesfiscais::erro(QStringLiteral("O valor de IPI deve ser maior que zero. Por favor verifique!"));
            return false;
        }
    }
    // With valida true the rate stays open and nothing is cleared, whatever the type. Clearing
    // happens only with valida false, for a type other than 1 or a zero-rate situation: type 1
    // with the flag at 1 has its rate and value set to 0.
    if ((s.tipo == 1 && s.aliquotaZero != 1) || valida) {
        validacoesfiscais::aplicaEstadoCampo(aliquota, EstadoCampo::Aberto);
    } else {
        validacoesfiscais::aplicaEstadoCampo(aliquota, EstadoCampo::Bloqueado);
        validacoesfiscais::zera(aliquota);
        validacoesfiscais::zera(valor);
    }
    // Comes after the clearing, and only the value follows the box; the rate keeps the state given
    // above.
    if (libera) {
        validacoesfiscais::habilitaCaixa(libera, s.tipo == 1);
        validacoesfiscais::aplicaEstadoCampo(valor, libera->marcada() && s.tipo == 1 ? EstadoCampo::Liberado : EstadoCampo::Retido);
    }
    return true;
}

// PIS and Cofins share one situation code, so the four fields are checked, opened or cleared
// together, while each value has its own release box.
bool ValidaSituacaoTributariaPisCofins(const QString& situacao, bool valida, IEdicaoFiscal* aliquotaPis, IEdicaoFiscal* valorPis,
                                       IEdicaoFiscal* aliquotaCofins, IEdicaoFiscal* valorCofins, ICaixaLibera* liberaPis,
                                       ICaixaLibera* liberaCofins)
{
    const validacoesfiscais::Situacao s = validacoesfiscais::leSituacao(QStringLiteral("KAVRO_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"),
                                  QStringLiteral("CODIGO_SITUACAO_PIS_COFINS"), situacao, true);
    if (!s.encontrada) {
        validacoesfiscais::erro(QStringLiteral("Código Situação Tributária de PIS/Cofins não cadastrado. Por Favor verifique!"));
        return false;
    }
    bool resultado = true;
    // Type 3 opens the fields and boxes like type 1, but the checks for amounts above 0 apply to
    // type 1 only.
    const bool tributavel = s.tipo == 1 || s.tipo == 3;
    // Wrapped in a lambda so that a refusal can leave the checks with return and still reach the
    // two release boxes below, which are updated in either case.
    [&] {
        if (s.operacao != QLatin1String("E")) {
            validacoesfiscais::erro(QStringLiteral("Código Situação Tributária de PIS/Cofins informado não é de operações de entrada. Por Favor verifique!"));
            resultado = false;
            return;
        }
        if (s.tipo == 1 && s.aliquotaZero == 0 && valida) {
            // One message serves both taxes: a PIS rate of 1.65 with a Cofins rate of 0 is
            // refused.
            if (!validacoesfiscais::positivo(aliquotaPis) || !validacoesfiscais::positivo(aliquotaCofins)) {
                validacoesfiscais::erro(QStringLiteral("A alíquota de PIS/Cofins deve ser maior que zero. Por favor verifique!"));
                resultado = false;
                return;
            }
            if (!validacoesfiscais::positivo(valorPis) || !validacoesfiscais::positivo(valorCofins)) {
                validacoesfiscais::erro(QStringLiteral("O valor de PIS/Cofins deve ser maior que zero. Por favor verifique!"));
                resultado = false;
                return;
            }
        }
        IEdicaoFiscal* const campos[] = {aliquotaPis, valorPis, aliquotaCofins, valorCofins};
        // Clearing does not depend on valida here, unlike IPI. A type 1 situation with zero rate
        // skips the checks above, has its four fields locked at 0 and is accepted.
        if (s.tipo == 2 || s.aliquotaZero == 1) {
            for (IEdicaoFiscal* c : campos) {
                validacoesfiscais::aplicaEstadoCampo(c, EstadoCampo::Bloqueado);
                validacoesfiscais::zera(c);
            }
        } else if (tributavel) {
            for (IEdicaoFiscal* c : campos)
                validacoesfiscais::aplicaEstadoCampo(c, EstadoCampo::Aberto);
        } else {
            resultado = false;
        }
    }();
    // When a box is given, the state set here replaces the one its value field received above;
    // without a box the earlier state stands.
    if (liberaPis) {
        validacoesfiscais::habilitaCaixa(liberaPis, tributavel);
        validacoesfiscais::aplicaEstadoCampo(valorPis, liberaPis->marcada() && tributavel ? EstadoCampo::Liberado : EstadoCampo::Retido);
    }
    if (liberaCofins) {
        validacoesfiscais::habilitaCaixa(liberaCofins, tributavel);
        validacoesfiscais::aplicaEstadoCampo(valorCofins, liberaCofins->marcada() && tributavel ? EstadoCampo::Liberado : EstadoCampo::Retido);
    }
    return resultado;
}

// Keeps "not registered" apart from "registered, but not for entry", which have different
// messages: the empty optional stands for the first, an operation other than E for the second.
bool ValidaCFOPEntrada(double cfop)
{
    // the CFOP's operation; none when it is not registered
    const auto operacao = LeiturasCaminhada::lembra<std::optional<QString>>(
        QStringLiteral("NATUREZA_OPERACAO|") + QString::number(cfop, 'g', 15), [cfop]() -> std::optional<QString> {
            db::Query q(validacoesfiscais::baseDados());
            q.sql() << "select codigo_natureza_operacao, operacao from kavro_mat.natureza_operacao"
                    << " where codigo_natureza_operacao = :codigo_natureza_operacao";
            q.paramByName("codigo_natureza_operacao").setAsFloat(cfop);
            q.open();
            if (q.eof())
                return std::nullopt;
            return q.fieldByName("operacao").asString();
        });
    if (!operacao) {
        validacoesfiscais::erro(QStringLiteral("É necessário informar um CFOP válido! Por favor verifique!"));
        return false;
    }
    if (*operacao != QLatin1String("E")) {
        validacoesfiscais::erro(QStringLiteral("O CFOP informado não é de Entrada! Por favor, verifique! "));
        return false;
    }
    return true;
}

// The type is allowed when tipo_credito_cfop links it to the CFOP. descricao receives its
// description, or an empty text on refusal, and may be null when nothing is to be shown.
bool ValidaTipoCreditoCFOP(db::Field* descricao, double cfop, double tipoCredito)
{
    return validacoesfiscais::validaCreditoCfop(descricao, cfop, tipoCredito, QStringLiteral("kavro_fis.tipo_credito_pis_cofins"),
                             QStringLiteral("kavro_fis.tipo_credito_cfop"), QStringLiteral("codigo_tipo_credito"),
                             QStringLiteral("Tipo de Crédito não permitido para o CFOP "));
}

// Same rule as for the credit type, over the tables of the credit base.
bool ValidaBaseCreditoCFOP(db::Field* descricao, double cfop, double baseCredito)
{
    return validacoesfiscais::validaCreditoCfop(descricao, cfop, baseCredito, QStringLiteral("kavro_fis.base_credito_pis_cofins"),
                             QStringLiteral("kavro_fis.base_credito_cfop"), QStringLiteral("codigo_base_credito"),
                             QStringLiteral("Base de Crédito não permitido para o CFOP "));
}

// Refuses only on positive evidence, and with a warning instead of an error; the caller still gets
// false.
bool ValidaPisCofinsPessoaFisica(const QString& situacao, double codigoFornecedor)
{
    // a natural person as supplier, with a situation that does not allow one
    const bool recusada = LeiturasCaminhada::lembra<bool>(
        QStringLiteral("PIS_COFINS_PESSOA_FISICA|") + situacao + u'|' + QString::number(codigoFornecedor, 'g', 15), [&] {
            db::Query q(validacoesfiscais::baseDados());
            q.sql() << "select e.tipo_entidade, s.permite_pessoa_fisica"
                    << "  from kavro_mat.fornecedor f"
                    << "  join kavro_ven.entidade e on e.id_entidade = f.id_entidade"
                    << "  join kavro_fis.situacao_tributaria_pis_cofins s on s.codigo_situacao_pis_cofins = :codigo_situacao"
                    << " where f.codigo_fornecedor = :codigo_fornecedor";
            q.paramByName("codigo_situacao").setAsString(situacao);
            q.paramByName("codigo_fornecedor").setAsFloat(codigoFornecedor);
            q.open();
            // All conditions must hold for a refusal: a row exists, the entity type is F and the
            // permission is informed as 0. The inner joins give no row when the supplier, its
            // entity or the situation is missing, and then, as with a Null permission, the item
            // passes.
            return !(q.eof() || q.fieldByName("tipo_entidade").asString() != QLatin1String("F")
                     || q.fieldByName("permite_pessoa_fisica").isNull() || q.fieldByName("permite_pessoa_fisica").asFloat() != 0);
        });
    if (!recusada)
        return true;
    ui::dialogs().warning(QStringLiteral("Situação Tributária ") + situacao
                              + QStringLiteral(" de Pis/Cofins não permitida para pessoa física!\rVerifique o parâmetro "
                                               "\"Permite Lançamento para Pessoa Fisica\" no cadastro de Situação "
                                               "Tributária de Pis/Cofins."),
                          QStringLiteral("..:: Atenção ::.."));
    return false;
}

} // namespace kavro::inbound
