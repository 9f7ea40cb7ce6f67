/*
 * Supplies the search texts and single-row reads behind the coded fields of the invoice header. A
 * sqlPesquisa function returns only SQL text for a search the caller runs and binds, while its
 * read counterpart opens its own query on "Data_Base" for one typed code and returns a small
 * struct by value. A result without a row comes back as a default-built struct. Both kinds of
 * commission closing share one FROM/WHERE fragment between search and read, so the two apply the
 * same filters. The remaining functions take decisions for the caller, such as which carrier to
 * propose or whether a date is locked, and leave the applying to it.
 */
#include "inbound/nota/LookupsCabecalhoNota.h"
#include "inbound/nota/NumeroCampo.h"

#include "core/U_KAVRO_Consultas.h"
#include "platform/db/Query.h"

#include <QDateTime>

namespace kavro::inbound {

namespace {

// Binds a code as a Float parameter. Null or blank text becomes a Null of type Float rather than
// 0, and since SQL equality with Null matches nothing, a reader given an empty code ends in its
// "no row" branch: "  " binds Null, "12" binds 12.0.
void ligaNumeroLookup(db::Query& q, const char* nome, const QVariant& v)
{
    db::Param& p = q.paramByName(QString::fromLatin1(nome));
    p.setDataType(db::FieldType::Float);
    p.setValue(v.isNull() || v.toString().trimmed().isEmpty() ? QVariant() : QVariant(db::convert::toFloat(v)));
}

// The configured start of a closing process, or Null.
QDateTime inicioFechamentoLookup(db::SqlFragment coluna)
{
    return db::convert::toDateTime(core::valorConfiguracao(coluna));
}

// Binds :inicio, the lower bound on the creation date of a closing. With soDia a start of 14:30 is
// bound as 00:00 of the same day, so a closing created at 09:00 that day passes; without it the
// exact time counts and that closing does not. An invalid start binds Null, and data_criacao >=
// Null is true for no row, so no closing is found until the start is configured.
void ligaInicioLookup(db::Query& q, const QDateTime& inicio, bool soDia)
{
    db::Param& p = q.paramByName(QStringLiteral("inicio"));
    p.setDataType(db::FieldType::DateTime);
    p.setValue(!inicio.isValid() ? QVariant() : QVariant(soDia ? QDateTime(inicio.date(), QTime(0, 0)) : inicio));
}

// Begins at FROM so that each user puts its own SELECT list in front and one more AND condition
// behind; both rely on the aliases cca, r and f. The NOT EXISTS drops closings linked to an
// invoice other than :sequencial_nota_entrada, and its <> keeps the closing already linked to the
// invoice being edited selectable.
const char* const kFechamentoAgenteLookup =
    "  FROM kavro_fin.conta_corrente_agente cca, kavro_fin.representante r, kavro_mat.fornecedor f\n"
    " WHERE r.codigo_representante = cca.codigo_representante\n"
    "   AND f.id_entidade = r.id_entidade\n"
    "   AND cca.data_criacao >= :inicio\n"
    "   AND cca.id_historico_calculo_comissao IS NOT NULL\n"
    "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA n\n"
    "                    WHERE n.id_conta_corrente_agente = cca.id_conta_corrente_agente\n"
    "                      AND n.sequencial_nota_entrada <> :sequencial_nota_entrada)\n";

// Same shape as the agent fragment, with the aliases cce, e, f and ec, and with :tipo as an
// additional parameter. Only closings without a payable title qualify, and only of a species that
// generates none. The parentheses around the OR matter: AND binds tighter, so without them rows of
// origin 'E' would skip the joins and the filters before it.
const char* const kFechamentoEntidadeLookup =
    "  FROM kavro_ven.conta_corrente_entidade cce, kavro_ven.entidade e, kavro_mat.fornecedor f,\n"
    "       kavro_fin.especie_comissao ec\n"
    " WHERE e.id_entidade = cce.id_entidade\n"
    "   AND f.id_entidade = e.id_entidade\n"
    "   AND ec.id_especie_comissao = cce.id_especie_comissao\n"
    "   AND ec.gerar_titulo = 0\n"
    "   AND cce.sequencial_titulo_pagar IS NULL\n"
    "   AND cce.tipo = :tipo\n"
    "   AND cce.data_criacao >= :inicio\n"
    "   AND (cce.id_historico_comissao IS NOT NULL OR cce.origem = 'E')\n"
    "   AND NOT EXISTS (SELECT 1 FROM KAVRO_MAT.NOTA_ENTRADA n\n"
    "                    WHERE n.id_conta_corrente_entidade = cce.id_conta_corrente_entidade\n"
    "                      AND n.sequencial_nota_entrada <> :sequencial_nota_entrada)\n";

} // namespace

QString sqlPesquisaEmpresa()
{
    // the companies the session user may use
    return QStringLiteral("select /*PRG #1754*/ codigo_empresa \"Código Empresa\", razao_social \"Razão Social\" from kavro_fis.empresa empresa "
                          " where empresa.codigo_empresa in (select ep.codigo_empresa from kavro.empresas_permitidas ep) ");
}

// Repeats the permission filter of the search, so a typed code cannot reach a company that the
// search would not list. An unknown company, a forbidden one, a blank code and a company without a
// matching country all give permitida false; the caller cannot tell them apart.
EmpresaNota leEmpresaNota(const QVariant& codigoEmpresa)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT /*PRG #1754*/ E.RAZAO_SOCIAL, E.UF, P.CODIGO_PAIS FROM KAVRO_FIS.EMPRESA E, KAVRO_FIS.PAIS P")
            << QStringLiteral(" WHERE E.ID_PAIS = P.ID_PAIS AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA")
            << QStringLiteral("   AND E.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KAVRO.EMPRESAS_PERMITIDAS EP)");
    ligaNumeroLookup(q, "CODIGO_EMPRESA", codigoEmpresa);
    q.open();
    if (q.isEmpty())
        return {};
    // The fields are taken by position, so the order of the SELECT list has to follow the order of
    // the struct's members. The other readers here depend on the same rule.
    return {true, q.field(0).value(), q.field(1).value(), q.field(2).value()};
}

QString sqlPesquisaIndice()
{
    return QStringLiteral("SELECT /*PRG #1754*/ descricao \"Descrição\", codigo_indice \"Código\"\nFROM KAVRO_FIN.indice ");
}

QString sqlPesquisaSolicitante()
{
    return QStringLiteral("Select /*PRG #1754*/  f.nome \"Nome\", f.codigo_funcionario \"Código\" from kavro_rh.funcionario f, "
                          "kavro_ven.v_entidade e where f.id_entidade = e.id_entidade\nand f.nome like :wordsearch");
}

// The struct has no found flag: an unknown or blank code gives a Null nome and a Null idEntidade.
SolicitanteNota leSolicitante(const QVariant& codigoFuncionario)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT /*PRG #1754*/ nome, id_entidade FROM kavro_rh.funcionario WHERE codigo_funcionario = :codigo");
    ligaNumeroLookup(q, "codigo", codigoFuncionario);
    q.open();
    if (q.isEmpty())
        return {};
    return {q.field(0).value(), q.field(1).value()};
}

QString sqlPesquisaCidade()
{
    return QStringLiteral("SELECT /*PRG #1754*/ c.id_cidade \"Código\", c.Descricao \"Cidade\", c.UF \"UF\"\n  FROM kavro_fin.cidade c");
}

QString sqlPesquisaTransportadora()
{
    return QStringLiteral("SELECT /*PRG#4407*/ Razao_Social \"Razão Social\", Sequencial_Transportadora \"Código\"\n"
                          "  FROM KAVRO_VEN.Transportadora\n WHERE razao_social like :wordsearch ");
}

// Reads the carrier's plate, the plate's state and its entity together with the name, so that one
// query serves all the header values that depend on the carrier.
TransportadoraNota leTransportadora(const QVariant& sequencial)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT /*PRG#4407*/ Razao_Social, Placa_Veiculo, Uf_Placa, Id_Entidade")
            << QStringLiteral("  FROM KAVRO_VEN.Transportadora")
            << QStringLiteral(" WHERE Sequencial_Transportadora = :Sequencial_Transportadora");
    ligaNumeroLookup(q, "Sequencial_Transportadora", sequencial);
    q.open();
    if (q.isEmpty())
        return {};
    return {true, q.field(0).value(), q.field(1).value(), q.field(2).value(), q.field(3).value()};
}

QString sqlPesquisaModalidadeTransporte()
{
    return QStringLiteral("SELECT /*PRG#4407*/ codigo_modalidade_transporte \"Código\",descricao \"Descrição\"\n"
                          "  FROM KAVRO_MAT.MODALIDADE_TRANSPORTE \n WHERE descricao like :wordsearch ");
}

ModalidadeTransporteNota leModalidadeTransporte(const QVariant& codigo)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT /*PRG#4407*/ id_modalidade_transporte, descricao, utiliza_placa")
            << QStringLiteral("  FROM KAVRO_MAT.modalidade_transporte")
            << QStringLiteral(" WHERE codigo_modalidade_transporte = :codigo_modalidade_transporte");
    // This code is bound as trimmed text, not as a number like the others, so "01" stays "01"
    // instead of turning into 1.
    q.paramByName(QStringLiteral("codigo_modalidade_transporte")).setAsString(db::convert::toString(codigo).trimmed());
    q.open();
    if (q.isEmpty())
        return {};
    return {true, q.field(0).value(), q.field(1).value(), q.field(2).value()};
}

// Goes the opposite way to leModalidadeTransporte, from the stored id to the code. A Null or blank
// id is looked up as 0.
QVariant codigoModalidadeTransporte(const QVariant& id)
{
    return core::buscaCampo("KAVRO_MAT.MODALIDADE_TRANSPORTE", "CODIGO_MODALIDADE_TRANSPORTE", "ID_MODALIDADE_TRANSPORTE", "",
                            QVariant(numeroOuZero(id)));
}

// Decides in steps: whether a proposal applies at all, whether there is a counterpart, whether its
// entity has a carrier, and whether that carrier differs from the current one. It changes nothing
// itself; the caller carries out the returned action and, when executaSaida is true, runs the
// carrier exit.
PropostaTransportadora propoeTransportadora(const EntradaPropostaTransportadora& e)
{
    using A = PropostaTransportadora::Acao;
    // Only model 57 gets a proposal; the other transport models, 63 and 67, leave here with Nada.
    // The check for a changed counterpart keeps a carrier chosen by hand from being proposed away
    // again while the counterpart stays the same.
    if (e.modelo.trimmed() != QLatin1String("57") || !e.abaTransporteVisivel || !e.contraparteMudou)
        return {};
    const double numero = numeroOuZero(e.codigoContraparte);
    const bool temTransportadora = numeroOuZero(e.transportadoraAtual) != 0;
    // Without a counterpart code, only a new invoice loses its carrier. A saved invoice keeps the
    // one it has, and in neither case does the carrier exit run.
    if (numero <= 0) {
        if (e.notaNova && temTransportadora)
            return {A::Limpa, {}, false};
        return {};
    }
    // the carrier whose entity is the counterpart's own entity
    db::Query q(QStringLiteral("Data_Base"));
    // The parameter is named :codigo_fornecedor in both variants, so one binding serves a client
    // code as well. Several carriers can belong to one entity; the ORDER BY makes the lowest
    // sequential the first row, which is the one proposed.
    q.sql() << QStringLiteral("select t.sequencial_transportadora, t.razao_social, t.id_entidade")
            << QStringLiteral("  from kavro_ven.entidade e, kavro_ven.transportadora t")
            << QStringLiteral(" where t.id_entidade       = e.id_entidade       ")
            << (e.cliente ? QStringLiteral("   and e.id_entidade       = (select c.id_entidade from kavro_fin.cliente c"
                                           " where c.codigo_cliente = :codigo_fornecedor)  ")
                          : QStringLiteral("   and e.id_entidade       = (select f.id_entidade from kavro_mat.fornecedor f"
                                           " where f.codigo_fornecedor = :codigo_fornecedor)  "))
            << QStringLiteral(" order by t.sequencial_transportadora");
    q.paramByName(QStringLiteral("codigo_fornecedor")).setAsFloat(numero);
    q.open();
    // A counterpart whose entity has no carrier clears the field on new and saved invoices alike,
    // without a question, and the exit runs afterwards.
    if (q.isEmpty())
        return {A::Limpa, {}, true};
    const QVariant encontrada = q.field(0).value();
    // With carrier 12 found, a current 12 gives Nada, though the exit still runs; an empty current
    // carrier counts as different and leads to Substitui.
    const bool diferente = !temTransportadora || numeroOuZero(encontrada) != numeroOuZero(e.transportadoraAtual);
    if (!diferente)
        return {A::Nada, encontrada, true};
    // Only a saved invoice that already has another carrier needs the user's consent: with 8
    // stored and 12 found the result is Pergunta, while a new invoice with 8 goes straight to
    // Substitui.
    if (!e.notaNova && temTransportadora)
        return {A::Pergunta, encontrada, true};
    return {A::Substitui, encontrada, true};
}

// Returns text with three open parameters, :inicio, :sequencial_nota_entrada and
// :codigo_fornecedor, which ligaPesquisaFechamento binds when called with entidade false.
QString sqlPesquisaFechamentoComissao()
{
    return QStringLiteral("SELECT /*PRG #1754*/ cca.codigo_representante \"Código Representante\", r.nome_fantasia \"Nome Fantasia\",\n"
                          "       cca.valor \"Valor\", cca.id_conta_corrente_agente \"Código Fechamento Comissão\"\n") +
           QString::fromUtf8(kFechamentoAgenteLookup) + QStringLiteral("   AND f.codigo_fornecedor = :codigo_fornecedor");
}

// Applies the filters of the search to one closing id, so a typed id that is already linked to
// another invoice counts as not found. Instead of filtering by supplier it returns the closing's
// supplier.
FechamentoLido leFechamentoComissao(const QVariant& id, const QVariant& sequencialNotaEntrada)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT /*PRG #1754*/ f.codigo_fornecedor") << QString::fromUtf8(kFechamentoAgenteLookup)
            << QStringLiteral("   AND cca.id_conta_corrente_agente = :id");
    ligaInicioLookup(q, inicioFechamentoLookup("inicio_fechamento_comissao"), false);
    ligaNumeroLookup(q, "sequencial_nota_entrada", sequencialNotaEntrada);
    ligaNumeroLookup(q, "id", id);
    q.open();
    if (q.isEmpty())
        return {};
    return {true, q.field(0).value()};
}

// Besides the parameters of the agent search this text needs :tipo, so ligaPesquisaFechamento has
// to be called with entidade true.
QString sqlPesquisaFechamentoEntidade()
{
    return QStringLiteral("SELECT /*PRG #1754*/ e.id_entidade \"Código Entidade\", f.nome_fantasia \"Nome Fantasia\",\n"
                          "       cce.valor \"Valor\", cce.id_conta_corrente_entidade \"Código Fechamento Comissão\"\n") +
           QString::fromUtf8(kFechamentoEntidadeLookup) + QStringLiteral("   AND f.codigo_fornecedor = :codigo_fornecedor");
}

FechamentoLido leFechamentoEntidade(const QVariant& id, const QString& tipo, const QVariant& sequencialNotaEntrada)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT /*PRG #1754*/ f.codigo_fornecedor") << QString::fromUtf8(kFechamentoEntidadeLookup)
            << QStringLiteral("   AND cce.id_conta_corrente_entidade = :id");
    // The same configured start serves every tipo, so commission and freight closings share one
    // start date.
    ligaInicioLookup(q, inicioFechamentoLookup("ini_fechamento_comissao_compra"), false);
    q.paramByName(QStringLiteral("tipo")).setAsString(tipo);
    ligaNumeroLookup(q, "sequencial_nota_entrada", sequencialNotaEntrada);
    ligaNumeroLookup(q, "id", id);
    q.open();
    if (q.isEmpty())
        return {};
    return {true, q.field(0).value()};
}

// The entidade flag must match the search text held by q, because it selects both the configured
// start and the parameters to bind.
void ligaPesquisaFechamento(db::Query& q, bool entidade, const QString& tipo, const QVariant& codigoFornecedor,
                            const QVariant& sequencialNotaEntrada)
{
    // the search lists the closings from the start day of the process, the exit from its start time
    ligaInicioLookup(q, inicioFechamentoLookup(entidade ? db::SqlFragment("ini_fechamento_comissao_compra")
                                                        : db::SqlFragment("inicio_fechamento_comissao")),
                     true);
    // Only the entity search contains :tipo; the agent search has no such parameter to bind.
    if (entidade)
        q.paramByName(QStringLiteral("tipo")).setAsString(tipo);
    ligaNumeroLookup(q, "codigo_fornecedor", codigoFornecedor);
    ligaNumeroLookup(q, "sequencial_nota_entrada", sequencialNotaEntrada);
}

// The causes listed to the user mirror the filters of kFechamentoEntidadeLookup: the link to
// another invoice, the start date and the species that generates no title. A change to those
// filters should be reflected here.
QString avisoFechamentoEntidadeNaoLocalizado(bool frete)
{
    return QStringLiteral("Código de Fechamento não Localizado!\n") + QStringLiteral("Verifique se ") +
           (frete ? QStringLiteral("o Frete Compra foi fechado ou ") : QStringLiteral("a Comissão Compra foi fechada ou ")) +
           QStringLiteral("\nSe este fechamento já foi relacionado a um outra Nota Entrada ou \n") +
           QStringLiteral("Se está setado a Data de Início do Processo de Fechamento de ") +
           (frete ? QStringLiteral("Frete Compra") : QStringLiteral("Comissão de Compra")) + QStringLiteral(" no Config do Sistema ou \n") +
           QStringLiteral("Se a Espécie de Comissão de Fechamento está configurada para gerar título a pagar!");
}

// The answer has three states, and nullopt must not be treated as false: false tells the caller
// that the date is free, nullopt to leave it as it is. With solicitarBoletim 1, existing reports
// and imprimeNota 1 the date is locked; a blank imprimeNota counts as 0 and gives false.
std::optional<bool> dataBloqueadaPorBoletim(int solicitarBoletim, bool temBoletins, const QVariant& imprimeNota)
{
    if (solicitarBoletim != 1)
        return std::nullopt;
    return temBoletins && numeroOuZero(imprimeNota) == 1;
}

QString avisoDataComBoletim(bool dataEntrada)
{
    return QStringLiteral("Não é possível alterar a \"%1\", pois existe Boletim de Ocorrencia vinculado na Nota de Entrada ")
        .arg(dataEntrada ? QStringLiteral("Data de Entrada") : QStringLiteral("Data de Emissão"));
}

QString ressarcimentoAutomaticoEmpresa(const QVariant& codigoEmpresa)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << QStringLiteral("SELECT NVL(RESSARCIMENTO_AUTOMATICO,'N')RESSARCIMENTO_AUTOMATICO ")
            << QStringLiteral("  FROM KAVRO_MAT.PARAMETRO_MATERIAIS")
            << QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");
    ligaNumeroLookup(q, "CODIGO_EMPRESA", codigoEmpresa);
    q.open();
    // NVL covers a row whose switch is Null and this test covers a company without a row; both
    // give "N".
    return q.isEmpty() ? QStringLiteral("N") : q.field(0).asString();
}

} // namespace kavro::inbound
