/*
 * Holds the rules a payable title goes through while it is created, edited, saved, deleted and
 * browsed, hung on the events of its dataset by instalaRegrasTituloPagar. The handlers read and
 * write the dataset's current record, query the database for parameters and permissions, and reach
 * the screen through IEstadoTituloPagar and the dialog service. Insertion fills defaults, and the
 * save handler derives the dependent fields again before checking them. A refused rule shows its
 * message and throws Abort, so the steps after it do not run. The audit texts, the approval
 * descriptions and the choice between editing and viewing are separate functions for callers to
 * use.
 */
#include "payables/RegrasTituloPagar.h"

#include "core/U_KAVRO_Auditoria.h"
#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Financeiro.h"
#include "core/U_KAVRO_Sessao.h"
#include "core/U_KAVRO_Verificacoes.h"
#include "core/VersaoRegistro.h"
#include "dbpackages/KAVRO_FIN.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Clock.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Sequences.h"
#include "platform/format/DisplayFormat.h"
#include "platform/ui/DialogService.h"

#include <QLocale>
#include <cmath>

namespace kavro::payables {

namespace {

// Returns a reference, so it has no way to report a missing field. Use it for fields the dataset
// must carry; the helpers that follow go through findField and test the pointer, for fields that
// some datasets lack.
db::Field& campoTitulo(db::Query& q, const char* nome) { return q.fieldByName(QLatin1String(nome)); }

// Writes a field the dataset may not read (a list without it leaves the value out).
void gravaSeExiste(db::Query& q, const char* nome, const QVariant& valor)
{
    if (db::Field* f = q.findField(QLatin1String(nome)))
        f->setValue(valor);
}

// A field the dataset does not have reads as 0, so the tests against zero below treat it like a
// key or amount that was not filled in.
double numeroTitulo(db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f ? f->asFloat() : 0;
}

QString textoTitulo(db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return f ? f->asString() : QString();
}

// A missing field counts as null. A dataset without RAZAO_SOCIAL_FORNECEDOR is therefore refused
// by antesGravar in the same way as a title without a supplier name.
bool nuloTitulo(db::Query& q, const char* nome)
{
    const db::Field* f = q.findField(QLatin1String(nome));
    return !f || f->isNull();
}

// Takes the dialog method as a member pointer, so each rule picks error, warning or information.
// It never returns: callers rely on that and go on without an else or a return after it.
[[noreturn]] void recusaTitulo(void (ui::DialogService::*caixa)(const QString&, const QString&), const QString& texto,
                               const QString& titulo = {})
{
    (ui::dialogs().*caixa)(texto, titulo);
    throw Abort();
}

// The statements compare this value with UPPER(TRIM(...)) of the user column, so both sides must
// be normalised alike; changing only one of them would make permitted species disappear.
QString usuarioEspecie() { return core::usuarioAtual().trimmed().toUpper(); }

// Reads a configuration column as a number. The on/off settings in this code count as on only when
// the value is exactly 1.
double configuracaoTitulo(db::SqlFragment coluna) { return db::convert::toFloat(core::valorConfiguracao(coluna)); }

// A null date gives an empty text, which leaves a blank after the label in the audit line, for
// example "Baixa: " for a title not settled yet.
QString diaCurto(const db::Field& f) { return f.isNull() ? QString() : f.asDate().toString(QStringLiteral("dd/MM/yyyy")); }
QString valorAuditoria(const db::Field& f) { return format::formatFloat(QStringLiteral("###,###,##0.00"), f.asFloat()); }

// The first species the user may use with that code ("" any other code).
std::optional<std::pair<double, QString>> especieDoUsuario(const QString& codigo)
{
    db::Query q;
    q.sql() << "SELECT /*PRG #4043*/ E.SEQUENCIAL_ESPECIE_TITULO, E.CODIGO_ESPECIE"
            << "  FROM KAVRO_FIN.ESPECIE_TITULO E, KAVRO_FIN.ESPECIE_TITULO_USUARIO U"
            << " WHERE U.ID_ESPECIE_TITULO = E.SEQUENCIAL_ESPECIE_TITULO AND UPPER(TRIM(U.USUARIO)) = :USUARIO";
    // Without a code the search leaves out DUP and TIT, because aposInserir has already tried
    // those two by name before it falls back to any other species.
    if (codigo.isEmpty())
        q.sql() << "   AND E.CODIGO_ESPECIE NOT IN ('DUP', 'TIT')";
    else
        q.sql() << "   AND E.CODIGO_ESPECIE = :CODIGO";
    // The order makes the choice repeatable: only the first row is used, the lowest code and,
    // within it, the lowest key.
    q.sql() << " ORDER BY E.CODIGO_ESPECIE, E.SEQUENCIAL_ESPECIE_TITULO";
    q.paramByName(QStringLiteral("USUARIO")).setAsString(usuarioEspecie());
    // The parameter exists only in the form of the statement that compares CODIGO_ESPECIE, so it
    // is bound under the same condition that added that line.
    if (!codigo.isEmpty())
        q.paramByName(QStringLiteral("CODIGO")).setAsString(codigo);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return std::make_pair(q.field(0).asFloat(), q.field(1).asString());
}

// Puts a species on the title, with its code and description when `comCodigo` is set. A null, zero
// or negative key leaves the species already on the title as it is.
void atribuiEspecie(db::Query& t, const QVariant& chave, bool comCodigo)
{
    const double especie = db::convert::toFloat(chave);
    if (especie <= 0)
        return;
    campoTitulo(t, "SEQUENCIAL_ESPECIE_TITULO").setAsFloat(especie);
    if (comCodigo) {
        const QVariant codigo = core::buscaCampo("KAVRO_FIN.ESPECIE_TITULO", "CODIGO_ESPECIE", "SEQUENCIAL_ESPECIE_TITULO", "", especie);
        gravaSeExiste(t, "CODIGO_ESPECIE", codigo);
        gravaSeExiste(t, "DESCRICAO_ESPECIE_TITULO",
                      core::buscaCampo("KAVRO_FIN.ESPECIE_TITULO", "DESCRICAO", "SEQUENCIAL_ESPECIE_TITULO", "", especie));
    }
}

// Step 8 of the defaults: the invoice open in the invoice editor.
void aplicaContextoNota(db::Query& t, const ContextoNotaEntrada& nota)
{
    // These values replace the defaults that aposInserir wrote before the call, among them the
    // company, the origin "D" and the value 0.
    campoTitulo(t, "SEQUENCIAL_NOTA_ENTRADA").setValue(nota.SEQUENCIAL_NOTA_ENTRADA);
    campoTitulo(t, "CODIGO_EMPRESA").setValue(nota.CODIGO_EMPRESA);
    // The supplier takes precedence; the client is written only when the invoice has no supplier
    // code or has 0 there.
    if (!nota.CODIGO_FORNECEDOR.isNull() && db::convert::toFloat(nota.CODIGO_FORNECEDOR) != 0)
        campoTitulo(t, "CODIGO_FORNECEDOR").setValue(nota.CODIGO_FORNECEDOR);
    else
        gravaSeExiste(t, "CODIGO_CLIENTE", nota.CODIGO_CLIENTE);
    campoTitulo(t, "DATA_EMISSAO").setValue(nota.DATA_ENTRADA);
    campoTitulo(t, "ORIGEM").setValue(QStringLiteral("M"));
    campoTitulo(t, "VALOR").setValue(nota.VALOR_TOTAL);
    // The number passes through an integer so that the text has no decimals or exponent: 1234567
    // becomes "1234567". An invoice without a number gives an empty text, and both number fields
    // receive the same value.
    const QString numero = nota.NOTA_ENTRADA.isNull() ? QString() : QString::number(qlonglong(db::convert::toFloat(nota.NOTA_ENTRADA)));
    campoTitulo(t, "NUMERO_TITULO").setValue(numero);
    campoTitulo(t, "NUMERO_TITULO_BANCO").setValue(numero);
    // the species: the entry category's, the company's default, the one of the invoice's code
    const QVariant daCategoria = core::buscaCampo("KAVRO_MAT.CATEGORIA_NOTA_ENTRADA", "SEQUENCIAL_ESPECIE_TITULO",
                                                  "SEQUENCIAL_CATEGORIA_ENTRADA", "", nota.SEQUENCIAL_CATEGORIA_ENTRADA);
    const QVariant padrao = core::buscaCampo("KAVRO_MAT.PARAMETRO_MATERIAIS", "SEQUENCIAL_ESPECIE_DEFAULT", "CODIGO_EMPRESA", "",
                                             nota.CODIGO_EMPRESA);
    // The first source with a key above 0 wins. With category species 0 and company default 8 the
    // title takes species 8, and the invoice's own code is looked up only when neither of the two
    // gives a key.
    if (db::convert::toFloat(daCategoria) > 0)
        atribuiEspecie(t, daCategoria, true);
    else if (db::convert::toFloat(padrao) > 0)
        atribuiEspecie(t, padrao, true);
    else if (!nota.ESPECIE.isNull())
        atribuiEspecie(t, core::buscaCampo("KAVRO_FIN.ESPECIE_TITULO", "SEQUENCIAL_ESPECIE_TITULO", "CODIGO_ESPECIE", "", nota.ESPECIE), false);
    // The name is filled here because antesGravar refuses a title whose RAZAO_SOCIAL_FORNECEDOR is
    // null. It is read from the title's supplier field, so it has to come after the supplier was
    // written.
    gravaSeExiste(t, "RAZAO_SOCIAL_FORNECEDOR",
                  core::buscaCampo("KAVRO_MAT.FORNECEDOR", "RAZAO_SOCIAL", "CODIGO_FORNECEDOR", "", campoTitulo(t, "CODIGO_FORNECEDOR").value()));
}

// The numeric complement of an occurrence ("12,50" or "12.5"); a text that is no number counts 0.
double complementoNumerico(const QString& texto)
{
    const QString t = texto.trimmed();
    try {
        return db::convert::toFloat(db::convert::fromText(t, db::FieldType::Float));
    } catch (const Error&) {
        return 0;
    }
}

// Answers by the presence of a row. Only the company is bound, so KAVRO.EMPRESAS_PERMITIDAS itself
// has to be limited to what the current user may see.
bool empresaPermitida(const QVariant& empresa)
{
    db::Query q;
    q.setObjectName(QStringLiteral("Q_ValidaEmpresa"));
    q.sql() << "SELECT /*PRG #4043*/ 1 FROM KAVRO.EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(db::convert::toFloat(empresa));
    q.open();
    return !q.isEmpty();
}

// A title of the invoice's own (not an advance or contract title, not a withheld tax's) may not take
// the invoice's titles past its total: the other own titles, the advance and contract parts the
// invoice consumes and this one. An invoice of total 0 (an ICMS transfer) is not bounded here.
void limitaTituloAoTotalNota(db::Query& titulo)
{
    const db::Field& nota = titulo.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
    const QString origem = titulo.fieldByName(QStringLiteral("ORIGEM")).asString();
    const db::Field* tributo = titulo.findField(QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA"));
    // Each of these conditions alone takes the title out of the limit: no invoice, origin "A" or
    // "T", or a filled tax key. A dataset without the tax field is treated as having none.
    if (nota.isNull() || origem == QLatin1String("A") || origem == QLatin1String("T") || (tributo && !tributo->isNull()))
        return;
    const double total = db::convert::toFloat(
        core::buscaCampo("KAVRO_MAT.NOTA_ENTRADA", "VALOR_TOTAL", "SEQUENCIAL_NOTA_ENTRADA", "", nota.value()));
    // The title's own key goes into the call because its new value is added separately here; the
    // value to be tested is the one in the dataset, which is not stored yet.
    const double soma = core::valorUsadoTitulosNota(titulo.database(), nota.asFloat(),
                                                    titulo.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat())
                        + titulo.fieldByName(QStringLiteral("VALOR")).asFloat();
    // Both sides are compared in cents, so the tiny remainders of double sums do not refuse an
    // exact fit. With a total of 100.00 and 60.00 already used, a title of 40.00 passes and one of
    // 40.01 is refused.
    if (total > 0.005 && emCentavos(soma) > emCentavos(total)) {
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        recusaTitulo(&ui::DialogService::error,
                     QStringLiteral("A soma dos títulos a pagar (%1) ultrapassa o valor total da nota (%2). Por favor verifique!")
                         .arg(br.toString(soma, 'f', 2), br.toString(total, 'f', 2)));
    }
}

// Limits how far the due date may lie from the issue date, by a parameter of the collection
// company (CODIGO_EMPRESA_LOCAL), not of the title's company. The check applies only when the
// screen reports cost lines for the title.
void conferePrazoVencimento(db::Query& t, IEstadoTituloPagar& estado)
{
    if (estado.linhasCustoTitulo() <= 0)
        return;
    const double dias = db::convert::toFloat(core::buscaCampo("KAVRO_FIN.PARAMETROS", "DIAS_VENCIMENTO_FUTURO_PAGAR", "CODIGO_EMPRESA", "",
                                                              campoTitulo(t, "CODIGO_EMPRESA_LOCAL").value()));
    const QDate emissao = campoTitulo(t, "DATA_EMISSAO").asDate();
    const QDate vencimento = campoTitulo(t, "DATA_VENCIMENTO").asDate();
    // A limit of 0 or less switches the rule off, and so does a missing date. The limit day itself
    // is allowed: with 30 days and an issue date of 1 March, 31 March passes and 1 April is
    // refused.
    if (dias > 0 && emissao.isValid() && vencimento.isValid() && emissao.daysTo(vencimento) > dias)
        recusaTitulo(&ui::DialogService::information, QStringLiteral("Data vencimento maior que %1 dias!").arg(qlonglong(dias)));
}

void confereFornecedor(db::Query& t)
{
    db::Query f;
    f.sql() << "SELECT /*PRG #4043*/ SITUACAO, ID_ENTIDADE FROM KAVRO_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR";
    f.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(numeroTitulo(t, "CODIGO_FORNECEDOR"));
    f.open();
    // A supplier code without a row is no reason to refuse here; the missing supplier name is what
    // antesGravar tests before it gets to this point.
    if (f.isEmpty())
        return;
    if (f.field(0).asString() == QLatin1String("I"))
        recusaTitulo(&ui::DialogService::error, QStringLiteral("ATENÇÃO: Este fornecedor está inativo !"));
    // A supplier can be active in its own record while the entity behind it is not, so both are
    // tested. A supplier not linked to an entity is judged by SITUACAO alone.
    if (!f.field(1).isNull() && core::entidadeAtiva(f.field(1).asFloat()) != 1)
        recusaTitulo(&ui::DialogService::error,
                     QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
}

// Applies only to titles of origin "T" with neither of the two exchange contract fields filled.
// Such a title must name a contract, and the contract must fit the title's supplier.
void confereContrato(db::Query& t)
{
    if (textoTitulo(t, "ORIGEM") != QLatin1String("T") || numeroTitulo(t, "CONTRATO_CAMBIO") != 0 || numeroTitulo(t, "ID_CONTRATO_CAMBIO") != 0)
        return;
    if (numeroTitulo(t, "ID_CONTRATO") == 0)
        recusaTitulo(&ui::DialogService::warning, QStringLiteral("É necessário informar o contrato !"));
    db::Query c;
    // A contract with no supplier accepts any supplier. A contract whose type is not FO, DP or CG
    // finds no row either, so it ends in the same message as one of another supplier.
    c.sql() << "SELECT /*PRG #4043*/ 1 FROM KAVRO_FIN.CONTRATO C, KAVRO_FIN.TIPO_CONTRATO TC"
            << " WHERE C.ID_CONTRATO = :ID_CONTRATO AND TC.TIPO_CONTRATO = C.TIPO_CONTRATO AND TC.TIPO IN ('FO', 'DP', 'CG')"
            << "   AND (C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR OR C.CODIGO_FORNECEDOR IS NULL)";
    c.paramByName(QStringLiteral("ID_CONTRATO")).setAsFloat(numeroTitulo(t, "ID_CONTRATO"));
    c.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(numeroTitulo(t, "CODIGO_FORNECEDOR"));
    c.open();
    if (c.isEmpty())
        recusaTitulo(&ui::DialogService::warning, QStringLiteral("Este contrato não pertence a este fornecedor !"));
}

// Adds up the numeric complements of the title's occurrences that change the abatement. The sum is
// made here and not in SQL because the complements are text and one that is no number must count
// 0: "12,50", "abc" and "7,50" give 20.00.
double abatimentoOcorrencias(db::Query& t)
{
    db::Query o;
    o.setObjectName(QStringLiteral("Q_Ocorrencias"));
    o.sql() << "SELECT /*PRG #4043*/ H.COMPLEMENTO FROM KAVRO_FIN.HISTORICO_OCORRENCIA H, KAVRO_FIN.OCORRENCIA_PAGAR O"
            << " WHERE H.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR AND O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR"
            << "   AND O.TIPO_COMPLEMENTO = 'N' AND O.CAMPO_MODIFICACAO = 'A' AND O.TIPO_MODIFICACAO = 'A' AND O.ATUALIZA_TITULO = 1";
    o.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(numeroTitulo(t, "SEQUENCIAL_TITULO_PAGAR"));
    o.open();
    double soma = 0;
    for (o.first(); !o.eof(); o.next())
        soma += complementoNumerico(o.field(0).asString());
    return soma;
}

// Checks the issue date of new titles of origin "D" while the day parameter is above 0; in other
// cases the date is not examined here.
void confereDataEmissao(db::Query& t, IEstadoTituloPagar& estado)
{
    if (!habilitarDataEmissao(t))
        return;
    const int dias = diasEmissaoTituloAvulso();
    const QDate hoje = workstationToday();
    const QDate primeira = hoje.addDays(-dias);
    const QDate emissao = campoTitulo(t, "DATA_EMISSAO").asDate();
    // Both ends are included. With 5 days and today 20 March, the dates from 15 to 20 March pass,
    // while 14 March, a future date and an empty one are refused. After a good date the field is
    // closed on the screen.
    if (emissao.isValid() && emissao >= primeira && emissao <= hoje) {
        estado.desabilitaDataEmissao();
        return;
    }
    recusaTitulo(&ui::DialogService::warning,
                 QStringLiteral("Data de Emissão não permitida!\r Informe uma data entre %1 e %2")
                     .arg(primeira.toString(QStringLiteral("dd/MM/yyyy")), hoje.toString(QStringLiteral("dd/MM/yyyy"))),
                 QStringLiteral("Atenção"));
}

// Works out the current account from the supplier and the beneficiary at each save, replacing the
// account that was there. Without a beneficiary the account is cleared and nothing more is
// checked.
void confereFavorecido(db::Query& t)
{
    const double favorecido = numeroTitulo(t, "CODIGO_FAVORECIDO");
    if (favorecido <= 0) {
        campoTitulo(t, "ID_CONTA_CORRENTE_ENTIDADE").clear();
        return;
    }
    // The account must belong to the supplier's entity and name the beneficiary's entity as its
    // favoured party. When several match, the lowest key is taken, so repeated saves give the same
    // account.
    db::Query c;
    c.sql() << "SELECT /*PRG #4043*/ CCE.ID_CONTA_CORRENTE_ENTIDADE"
            << "  FROM KAVRO_FIN.CONTA_CORRENTE_ENTIDADE CCE, KAVRO_MAT.FORNECEDOR F, KAVRO_MAT.FORNECEDOR FV"
            << " WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND FV.CODIGO_FORNECEDOR = :CODIGO_FAVORECIDO"
            << "   AND CCE.ID_ENTIDADE = F.ID_ENTIDADE AND CCE.ID_ENTIDADE_FAVORECIDO = FV.ID_ENTIDADE"
            << " ORDER BY CCE.ID_CONTA_CORRENTE_ENTIDADE";
    c.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(numeroTitulo(t, "CODIGO_FORNECEDOR"));
    c.paramByName(QStringLiteral("CODIGO_FAVORECIDO")).setAsFloat(favorecido);
    c.open();
    if (c.isEmpty())
        campoTitulo(t, "ID_CONTA_CORRENTE_ENTIDADE").clear();
    else
        campoTitulo(t, "ID_CONTA_CORRENTE_ENTIDADE").setValue(c.field(0).value());
    // The approval test compares with the stored title, so it makes sense only for an existing one
    // and only while payment approval is configured.
    if (t.state() != db::DatasetState::Edit || configuracaoTitulo("APROVACAO_PAGAMENTO") != 1)
        return;
    db::Query s;
    // The stored beneficiary is read again because the dataset already holds the new one. The
    // outer join keeps the row of a title without a species, whose NECESSITA_APROVACAO is then
    // null.
    s.sql() << "SELECT /*PRG #4043*/ T.CODIGO_FAVORECIDO, T.SITUACAO_APROVACAO, E.NECESSITA_APROVACAO"
            << "  FROM KAVRO_FIN.TITULO_PAGAR T LEFT JOIN KAVRO_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
            << " WHERE T.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR";
    s.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(numeroTitulo(t, "SEQUENCIAL_TITULO_PAGAR"));
    s.open();
    // An unchanged beneficiary passes. A stored null counts as different, so giving a first
    // beneficiary to an approved title is refused too when its species needs approval.
    if (s.isEmpty() || (!s.field(0).isNull() && s.field(0).asFloat() == favorecido))
        return;
    if (s.field(1).asString() == QLatin1String("A") && s.field(2).asFloat() == 1)
        recusaTitulo(&ui::DialogService::error, QStringLiteral("Atenção! O Favorecido não pode ser alterado com o Título Aprovado, caso "
                                                               "necessário desfaça o processo de aprovação!"));
}

} // namespace

// Translates the approval letter into the text shown to the user; a letter not listed gives an
// empty text. aposEditar uses it to keep SITUACAO in step with SITUACAO_APROVACAO.
QString descricaoSituacaoAprovacao(const QString& situacao)
{
    if (situacao == QLatin1String("N"))
        return QStringLiteral("Pendente");
    if (situacao == QLatin1String("V"))
        return QStringLiteral("Vistado");
    if (situacao == QLatin1String("A"))
        return QStringLiteral("Aprovado");
    if (situacao == QLatin1String("R"))
        return QStringLiteral("Não Aprovado");
    return {};
}

// The number of days back that a new title's issue date may go. The value is cut to a whole
// number, so 5.9 counts as 5, and 0 or less switches the rule off in habilitarDataEmissao.
int diasEmissaoTituloAvulso()
{
    const QVariant v = core::buscaCampo("KAVRO_FIS.PARAMETRO_CONTABIL", "VALOR_N", "NOME", "", QStringLiteral("p$dias_emissao_titulo_avulso"));
    return int(db::convert::toFloat(v));
}

// The parameter comes last in the condition, so the database is asked only for a new title whose
// origin starts with "D".
bool habilitarDataEmissao(db::Query& titulo)
{
    return titulo.state() == db::DatasetState::Insert && textoTitulo(titulo, "ORIGEM").startsWith(QLatin1Char('D')) &&
           diasEmissaoTituloAvulso() > 0;
}

QString textoAuditoriaAlteracao(db::Query& t)
{
    // The values go in one call of arg() and not in a chain: a single call replaces all markers in
    // one pass, so a "%" followed by a digit inside a value is not taken for a marker.
    return QStringLiteral("Chave: %1; Emissao: %2; Vencimento: %3; Valor: %4; Baixa: %5; Valor Pago: %6; Local de cobrança: %7")
        .arg(QString::number(qlonglong(numeroTitulo(t, "SEQUENCIAL_TITULO_PAGAR"))), diaCurto(campoTitulo(t, "DATA_EMISSAO")),
             diaCurto(campoTitulo(t, "DATA_VENCIMENTO")), valorAuditoria(campoTitulo(t, "VALOR")), diaCurto(campoTitulo(t, "DATA_BAIXA")),
             valorAuditoria(campoTitulo(t, "VALOR_PAGO")), campoTitulo(t, "CODIGO_EMPRESA_LOCAL").asString());
}

// Unlike the text for changes, this one identifies the title by its number instead of its key and
// leaves out the collection company. It has to be built while the record is still current, since
// it reads the fields from the dataset.
QString textoAuditoriaExclusao(db::Query& t)
{
    return QStringLiteral("Número: %1; Emissao: %2; Vencimento: %3; Valor: %4; Baixa: %5; Valor Pago: %6")
        .arg(textoTitulo(t, "NUMERO_TITULO"), diaCurto(campoTitulo(t, "DATA_EMISSAO")), diaCurto(campoTitulo(t, "DATA_VENCIMENTO")),
             valorAuditoria(campoTitulo(t, "VALOR")), diaCurto(campoTitulo(t, "DATA_BAIXA")), valorAuditoria(campoTitulo(t, "VALOR_PAGO")));
}

void Registra_Log_Kavro(QString& log, const QString& acao, const QString& form)
{
    // With the audit switched off the function returns before the clear, so the caller's text
    // stays as it was.
    if (configuracaoTitulo("ativa_log_auditoria") != 1)
        return;
    try {
        core::gravaLogAuditoria(log, acao, form);
    } catch (const std::exception&) {
        // the audit row never fails the caller
    }
    // Reached after a failed write as well as after a good one, so the caller starts its next text
    // empty and the old entry is not written again.
    log.clear();
}

// Decides how the title opens. Without approvals or visas it opens for changes; with one, only if
// the company's ALTERA_TITULO_PAGAR is not 0. A company without a parameter row therefore opens
// such a title for viewing only.
AberturaTitulo bloqueioAlteracao(db::Query& t)
{
    if (numeroTitulo(t, "EXISTE_APROVACAO") <= 0 && numeroTitulo(t, "EXISTE_VISTO") <= 0)
        return AberturaTitulo::Alteracao;
    db::Query b;
    b.setObjectName(QStringLiteral("Q_BloqueiaAlteracaoTitulo"));
    b.sql() << "SELECT /*PRG #4043*/ ALTERA_TITULO_PAGAR FROM KAVRO_FIN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    b.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(numeroTitulo(t, "CODIGO_EMPRESA"));
    b.open();
    return !b.isEmpty() && b.field(0).asFloat() != 0 ? AberturaTitulo::Alteracao : AberturaTitulo::Visualizacao;
}

void aposInserir(db::Query& t, IEstadoTituloPagar& estado)
{
    // The key is taken at insertion, not at the save, so the record has its identity before it is
    // stored. An insertion that is cancelled leaves a gap in the sequence.
    campoTitulo(t, "SEQUENCIAL_TITULO_PAGAR").setAsFloat(db::nextSequenceValue(t.database(), QStringLiteral("KAVRO_FIN.SQ_TITULO_PAGAR")));
    // The company chosen on the screen sets only the title's company; the collection company comes
    // from the parameter of the current one. With current 1, chosen 3 and parameter 7, the title
    // gets company 3 and collection company 7; with the parameter null, the collection company is
    // 1.
    const double atual = db::convert::toFloat(core::empresaAtual());
    const double escolhida = estado.empresaEscolhida();
    const double empresa = escolhida != 0 ? escolhida : atual;
    campoTitulo(t, "CODIGO_EMPRESA").setAsFloat(empresa);
    gravaSeExiste(t, "RAZAO_SOCIAL_EMPRESA", core::buscaCampo("KAVRO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", empresa));
    const QVariant local = core::buscaCampo("KAVRO_FIN.PARAMETROS", "CODIGO_EMPRESA_LOCAL_TIT_PAGAR", "CODIGO_EMPRESA", "", atual);
    const double empresaLocal = local.isNull() ? atual : db::convert::toFloat(local);
    campoTitulo(t, "CODIGO_EMPRESA_LOCAL").setAsFloat(empresaLocal);
    gravaSeExiste(t, "RAZAO_SOCIAL_LOCAL", core::buscaCampo("KAVRO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", empresaLocal));

    campoTitulo(t, "CODIGO_USUARIO").setAsFloat(core::codigoUsuarioAtual());
    campoTitulo(t, "ORIGEM").setValue(QStringLiteral("D"));
    campoTitulo(t, "USUARIO_CRIACAO").setAsString(core::usuarioAtual());
    campoTitulo(t, "MODALIDADE_PAGAMENTO").setValue(QStringLiteral("00"));
    // The amounts start at 0 instead of null, and names the dataset does not carry are skipped.
    for (const char* c : {"VALOR", "VALOR_PAGO", "VALOR_LIQUIDO", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA", "MORA_DIARIA", "JUROS_MULTA",
                          "JUROS_MORA", "DESCONTO_DIARIO", "VALOR_JUROS", "VALOR_CARTEIRA", "TAXA_BOLETO", "VALOR_FECHAMENTO_CAMBIO"})
        gravaSeExiste(t, c, 0.0);
    campoTitulo(t, "TIPO_DESCONTO").setValue(QStringLiteral("P"));
    gravaSeExiste(t, "DESC_TIPO_DESCONTO", QStringLiteral("%"));

    // The order is DUP, then TIT, then any other species the user may use. If none is found the
    // key is 0, and the user has to choose a species before the title can pass antesGravar.
    std::optional<std::pair<double, QString>> especie = especieDoUsuario(QStringLiteral("DUP"));
    if (!especie)
        especie = especieDoUsuario(QStringLiteral("TIT"));
    if (!especie)
        especie = especieDoUsuario(QString());
    campoTitulo(t, "SEQUENCIAL_ESPECIE_TITULO").setAsFloat(especie ? especie->first : 0);
    gravaSeExiste(t, "CODIGO_ESPECIE", especie ? especie->second : QString());
    gravaSeExiste(t, "DESCRICAO_ESPECIE_TITULO",
                  especie ? core::buscaCampo("KAVRO_FIN.ESPECIE_TITULO", "DESCRICAO", "CODIGO_ESPECIE", "", especie->second) : QVariant());

    const QVariant indice = core::buscaCampo("KAVRO_FIS.EMPRESA", "CODIGO_INDICE", "CODIGO_EMPRESA", "", empresa);
    campoTitulo(t, "CODIGO_INDICE").setValue(indice);
    gravaSeExiste(t, "DESCRICAO_INDICE", core::buscaCampo("KAVRO_FIN.INDICE", "DESCRICAO", "CODIGO_INDICE", "", indice));

    // The invoice goes after the general defaults because it overwrites several of them; called
    // earlier, its species, company and origin would be lost.
    if (estado.contextoNota().aberta)
        aplicaContextoNota(t, estado.contextoNota());
    campoTitulo(t, "DATA_EMISSAO").setAsDate(workstationToday());
}

// Prepares and checks the record before it is written. The order matters: the species key and the
// abatement are settled before later steps depend on them. Fields already written stay changed in
// the dataset when a later check refuses the save.
void antesGravar(db::Query& t, IEstadoTituloPagar& estado)
{
    if (campoTitulo(t, "MODALIDADE_PAGAMENTO").isNull())
        campoTitulo(t, "MODALIDADE_PAGAMENTO").setValue(QStringLiteral("00"));
    if (nuloTitulo(t, "RAZAO_SOCIAL_FORNECEDOR"))
        recusaTitulo(&ui::DialogService::error, QStringLiteral("Fornecedor inexistente ou inativo!"));
    {
        // The code decides and the key follows it, so a code typed by the user replaces the key
        // that was there. The check of the user's species further down uses the key found here.
        const QString codigo = textoTitulo(t, "CODIGO_ESPECIE");
        const QVariant especie = core::buscaCampo("KAVRO_FIN.ESPECIE_TITULO", "SEQUENCIAL_ESPECIE_TITULO", "CODIGO_ESPECIE", "", codigo);
        if (especie.isNull())
            recusaTitulo(&ui::DialogService::error, QStringLiteral("Espécie de título '%1' não encontrada.").arg(codigo));
        campoTitulo(t, "SEQUENCIAL_ESPECIE_TITULO").setValue(especie);
    }
    // The text is cut to 40 characters before it goes into the field.
    gravaSeExiste(t, "FAVORECIDO",
                  dbpackages::KAVRO_FIN::DESCRICAO_TITULO(t.database(), numeroTitulo(t, "SEQUENCIAL_TITULO_PAGAR")).toString().left(40));
    if (textoTitulo(t, "ORIGEM") == QLatin1String("C")) {
        // For origin "C" the document has to be an enrolment number. Spaces around it are ignored,
        // so " 123 " passes, while "12a" or an empty document is refused before any query.
        const QString documento = textoTitulo(t, "DOCUMENTO").trimmed();
        bool ok = false;
        const qlonglong matricula = documento.toLongLong(&ok);
        if (!ok)
            recusaTitulo(&ui::DialogService::error, QStringLiteral("'%1' não é um número de matrícula válido.").arg(documento));
        db::Query m;
        // The enrolment must have a contracting person and lead, through its grade and course, to
        // the title's company. Any of these failing gives no row and the same message.
        m.sql() << "SELECT /*PRG #4043*/ 1 FROM KAVRO_ACAD.MATRICULA M, KAVRO_ACAD.SERIE S, KAVRO_ACAD.CURSO C"
                << " WHERE M.ID_MATRICULA = :ID_MATRICULA AND M.ID_PESSOA_CONTRATANTE IS NOT NULL"
                << "   AND S.ID_SERIE = M.ID_SERIE AND C.ID_CURSO = S.ID_CURSO AND C.CODIGO_EMPRESA = :CODIGO_EMPRESA";
        m.paramByName(QStringLiteral("ID_MATRICULA")).setAsFloat(double(matricula));
        m.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(numeroTitulo(t, "CODIGO_EMPRESA"));
        m.open();
        if (m.isEmpty())
            recusaTitulo(&ui::DialogService::error, QStringLiteral("A matrícula informada não pertence a mesma empresa do título!"));
    }
    conferePrazoVencimento(t, estado);
    confereFornecedor(t);
    confereContrato(t);
    // The abatement is recalculated from the occurrences at each save, so a value written directly
    // into the field does not last. With no matching occurrence it becomes 0.
    campoTitulo(t, "ABATIMENTO").setAsFloat(abatimentoOcorrencias(t));
    if (!empresaPermitida(campoTitulo(t, "CODIGO_EMPRESA").value()))
        recusaTitulo(&ui::DialogService::error, QStringLiteral("Empresa não permitida para este usuário! "));
    if (!empresaPermitida(campoTitulo(t, "CODIGO_EMPRESA_LOCAL").value()))
        recusaTitulo(&ui::DialogService::error, QStringLiteral("Local de Cobrança não permitido para este usuário! "));
    if (numeroTitulo(t, "DESCONTO") != 0 && campoTitulo(t, "DATA_DESCONTO").isNull()) {
        // The message is shown directly, not through recusaTitulo, because the focus has to move
        // to the discount date after the dialog and before the Abort.
        ui::dialogs().error(QStringLiteral("Foi informado Desconto para este Título mas não foi informado a Data Limite do Desconto. Por "
                                           "favor, verifique!"));
        estado.focaDataDesconto();
        throw Abort();
    }
    {
        db::Query e;
        e.sql() << "SELECT /*PRG #4043*/ 1 FROM KAVRO_FIN.ESPECIE_TITULO_USUARIO"
                << " WHERE ID_ESPECIE_TITULO = :ID_ESPECIE_TITULO AND UPPER(TRIM(USUARIO)) = :USUARIO";
        e.paramByName(QStringLiteral("ID_ESPECIE_TITULO")).setAsFloat(numeroTitulo(t, "SEQUENCIAL_ESPECIE_TITULO"));
        e.paramByName(QStringLiteral("USUARIO")).setAsString(usuarioEspecie());
        e.open();
        if (e.isEmpty()) {
            ui::dialogs().error(QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"));
            estado.focaCodigoEspecie();
            throw Abort();
        }
    }
    // The type is derived from the text shown on the screen: "%" is stored as "P" and anything
    // else as "V". aposInserir starts with the matching pair, "P" and "%".
    campoTitulo(t, "TIPO_DESCONTO").setValue(textoTitulo(t, "DESC_TIPO_DESCONTO") == QLatin1String("%") ? QStringLiteral("P") : QStringLiteral("V"));
    confereDataEmissao(t, estado);
    confereFavorecido(t);
    limitaTituloAoTotalNota(t);
    // Runs only on edits, since a new title has no stored version that another session could have
    // changed. It comes last, after the other checks have passed.
    if (t.state() == db::DatasetState::Edit)
        core::confereVersaoRegistro(t, core::TabelaVersionada::TituloPagar,
                                    QStringLiteral("O título foi alterado por outra sessão; reabra-o para ver as alterações e grave de novo."));
}

// Runs after the title is stored: creates its cost entries and then sets the screen for a saved
// title. The company is locked only when data replication is on and the title has one.
void aposGravar(db::Query& t, IEstadoTituloPagar& estado)
{
    estado.geraCustoTituloPagar();
    if (configuracaoTitulo("utiliza_replicacao_dados") == 1 && !campoTitulo(t, "CODIGO_EMPRESA").isNull())
        estado.bloqueiaEmpresa();
    estado.restringeOrigens(textoTitulo(t, "ORIGEM") == QLatin1String("O"), estado.adiantamentoFornecedor());
    estado.desabilitaOrigemAvulso();
}

void aposEditar(db::Query& t, IEstadoTituloPagar& estado)
{
    if (db::Field* f = t.findField(QStringLiteral("VALOR_LIQUIDO")))
        f->displayFormat = QStringLiteral("##,###,##0.00");
    estado.restringeOrigens(textoTitulo(t, "ORIGEM") == QLatin1String("O"), estado.adiantamentoFornecedor());
    estado.desabilitaOrigemAvulso();
    // The record in the dataset may have been read some time ago, so the approval state and the
    // due date are fetched again when editing starts. If the title is not found, the loaded values
    // stay.
    db::Query s;
    s.sql() << "SELECT /*PRG #4043*/ SITUACAO_APROVACAO, DATA_VENCIMENTO FROM KAVRO_FIN.TITULO_PAGAR"
            << " WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR";
    s.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(numeroTitulo(t, "SEQUENCIAL_TITULO_PAGAR"));
    s.open();
    if (s.isEmpty())
        return;
    campoTitulo(t, "SITUACAO_APROVACAO").setValue(s.field(0).value());
    gravaSeExiste(t, "SITUACAO", descricaoSituacaoAprovacao(s.field(0).asString()));
    // The field is written only when the dates differ, so an unchanged due date is not assigned
    // again.
    if (s.field(1).asDate() != campoTitulo(t, "DATA_VENCIMENTO").asDate())
        campoTitulo(t, "DATA_VENCIMENTO").setValue(s.field(1).value());
}

// Refuses deletion in two stages: first by origin, then by approval history. A title with origin
// M, T, A or O can be deleted only when the list itself is working with origin "O".
void antesExcluir(db::Query& t, IEstadoTituloPagar& estado)
{
    const QString origem = textoTitulo(t, "ORIGEM");
    if (estado.origemLista() != QLatin1String("O") &&
        (origem == QLatin1String("M") || origem == QLatin1String("T") || origem == QLatin1String("A") || origem == QLatin1String("O")))
        recusaTitulo(&ui::DialogService::information,
                     QStringLiteral("Atenção! Só é permitido excluir Títulos de Origem Notas de Entrada, Contratos, Adiantamentos e Conversão "
                                    "por suas respectivas Telas!"));
    if (configuracaoTitulo("APROVACAO_PAGAMENTO") != 1)
        return;
    db::Query a;
    // A sum without GROUP BY gives one row even when the title has no approval entries, so no test
    // for an empty result is needed. The entries are counted whatever came after them: one
    // approval followed by a rejection still stops at the approval message.
    a.sql() << "SELECT /*PRG #4043*/ SUM(CASE WHEN TIPO = 'A' THEN 1 ELSE 0 END) APROVADOS,"
            << "       SUM(CASE WHEN TIPO = 'V' THEN 1 ELSE 0 END) VISTADOS, SUM(CASE WHEN TIPO = 'R' THEN 1 ELSE 0 END) REPROVADOS"
            << "  FROM KAVRO_FIN.TITULO_PAGAR_APROVACAO WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR";
    a.paramByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).setAsFloat(numeroTitulo(t, "SEQUENCIAL_TITULO_PAGAR"));
    a.open();
    if (a.field(0).asFloat() > 0)
        recusaTitulo(&ui::DialogService::information, QStringLiteral("Atenção! Não é permitido excluir um título já aprovado!"));
    if (a.field(1).asFloat() > 0)
        recusaTitulo(&ui::DialogService::information, QStringLiteral("Atenção! Não é permitido excluir um título já vistado!"));
    if (a.field(2).asFloat() > 0)
        recusaTitulo(&ui::DialogService::information, QStringLiteral("Atenção! Não é permitido excluir um título reprovado!"));
}

// Shows the description of the sales order of the record just reached. An empty text is passed
// when there is no order, so that the previous record's description does not remain on the screen.
void aposRolar(db::Query& t, IEstadoTituloPagar& estado)
{
    const QVariant ordem = t.findField(QStringLiteral("ID_ORDEM_VENDA")) ? campoTitulo(t, "ID_ORDEM_VENDA").value() : QVariant();
    estado.mostraOrdemVenda(ordem.isNull() ? QString()
                                           : core::buscaCampo("KAVRO_VEN.ORDEM_VENDA", "DESCRICAO", "ID_ORDEM_VENDA", "", ordem).toString());
}

// Sets how amounts are shown, without touching the stored values: two decimals for money and four
// for exchange values and rates. Lists carry different columns, so missing ones are skipped.
void aposAbrir(db::Query& t)
{
    for (const char* c : {"VALOR", "VALOR_TITULO", "VALOR_PAGO", "VALOR_LIQUIDO", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA", "MORA_DIARIA",
                          "JUROS_MULTA", "JUROS_MORA", "DESCONTO_DIARIO", "VALOR_JUROS", "VALOR_CARTEIRA", "TAXA_BOLETO", "VALOR_ATUALIZADO",
                          "VALOR_ATUALIZADO_DOLAR", "VALOR_LIQUIDO_DOLAR", "VALOR_TOTAL"})
        if (db::Field* f = t.findField(QLatin1String(c)))
            f->displayFormat = QStringLiteral(",0.00");
    for (const char* c : {"VALOR_FECHAMENTO_CAMBIO", "VALOR_CAMBIO", "COTACAO_HOJE"})
        if (db::Field* f = t.findField(QLatin1String(c)))
            f->displayFormat = QStringLiteral(",0.0000");
}

// The handlers keep a reference to `estado`, so it must live as long as the query can still fire
// events. Each one works on the query it receives. Assigning them replaces handlers set earlier on
// the same events, so install these before opening the query or aposAbrir will miss that opening.
void instalaRegrasTituloPagar(db::Query& titulo, IEstadoTituloPagar& estado)
{
    titulo.afterInsert = [&estado](db::Query& q) { aposInserir(q, estado); };
    titulo.beforePost = [&estado](db::Query& q) { antesGravar(q, estado); };
    titulo.afterPost = [&estado](db::Query& q) { aposGravar(q, estado); };
    titulo.afterEdit = [&estado](db::Query& q) { aposEditar(q, estado); };
    titulo.beforeDelete = [&estado](db::Query& q) { antesExcluir(q, estado); };
    titulo.afterScroll = [&estado](db::Query& q) { aposRolar(q, estado); };
    titulo.afterOpen = [](db::Query& q) { aposAbrir(q); };
}

} // namespace kavro::payables
