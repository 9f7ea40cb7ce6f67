/*
 * Runs the exit checks of the title header and builds the searches behind its buttons, all over
 * the title row passed in. An exit usually leaves at once on a blank text or a row not being
 * edited, queries the database for the typed code and writes the texts that go with it into the
 * row. A refusal leaves by exception, so nothing after it in the same exit runs. The searches
 * return a PesquisaCampo holding the statement, the result column and, where the statement depends
 * on the title, a function that binds the value read when the search was built. Several searches
 * repeat the conditions of the matching exit, so a change to one belongs in both.
 */
#include "payables/CabecalhoTituloPagar.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Verificacoes.h"
#include "dbpackages/SITUACAO_FORNECEDOR.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"

#include <QHash>

namespace kavro::payables {

namespace {

db::Field& campoCabecalho(db::Query& t, const char* nome) { return t.fieldByName(QLatin1String(nome)); }

// The caller picks the box by a pointer to a DialogService method, such as error or warning. The
// function never returns, so whatever must be written to the row or focused has to be done before
// the call.
[[noreturn]] void recusaCabecalho(void (ui::DialogService::*caixa)(const QString&, const QString&), const QString& texto,
                                  const QString& titulo = {})
{
    (ui::dialogs().*caixa)(texto, titulo);
    throw Abort();
}

// The code typed in a company field, as an integer.
double inteiroCabecalho(const QString& texto)
{
    // The whole trimmed text must be an integer: " 12 " gives 12, while "12a", "1,5" and a blank
    // text raise. The exits test for a blank field before they get here.
    bool ok = false;
    const qlonglong v = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw Error(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    return double(v);
}

// A company that is not found gives an empty text instead of Null, so the exits overwrite the
// previous company's name and do not leave it beside the new code.
QString nomeEmpresaCabecalho(double codigo)
{
    const QVariant v = core::buscaCampo("KAVRO_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", "", codigo);
    return v.isNull() ? QString() : v.toString();
}

// Built once, on first use, and shared by later calls. One character maps to one character, so a
// rewritten number keeps its length and its positions.
const QHash<QChar, QChar>& trocasNumeroTitulo()
{
    static const QHash<QChar, QChar> t = [] {
        QHash<QChar, QChar> m;
        const auto grupo = [&m](const QString& de, QChar para) {
            for (QChar c : de)
                m.insert(c, para);
        };
        grupo(QStringLiteral("$@^`~ª´º"), QLatin1Char('.'));
        grupo(QStringLiteral("ÀÁÂÃÄ"), QLatin1Char('A'));
        grupo(QStringLiteral("ÈÉÊË"), QLatin1Char('E'));
        grupo(QStringLiteral("ÌÍÎÏ"), QLatin1Char('I'));
        grupo(QStringLiteral("ÒÓÔÕÖ"), QLatin1Char('O'));
        grupo(QStringLiteral("ÙÚÛÜ"), QLatin1Char('U'));
        grupo(QStringLiteral("àáâãä"), QLatin1Char('a'));
        grupo(QStringLiteral("èéêë"), QLatin1Char('e'));
        grupo(QStringLiteral("ìíîï"), QLatin1Char('i'));
        grupo(QStringLiteral("òóôõö"), QLatin1Char('o'));
        grupo(QStringLiteral("ùúûü"), QLatin1Char('u'));
        return m;
    }();
    return t;
}

// The species of the user: codes linked to him in KAVRO_FIN.ESPECIE_TITULO_USUARIO.
const char* const kEspeciesDoUsuario = " AND E.SEQUENCIAL_ESPECIE_TITULO IN (SELECT U.ID_ESPECIE_TITULO FROM KAVRO_FIN.ESPECIE_TITULO_USUARIO U"
                                       " WHERE UPPER(TRIM(U.USUARIO)) = UPPER(TRIM(USER)))";

} // namespace

// For example "Nº 5-ÉA" becomes "N. 5-EA": the "º" turns into a full stop, "É" loses its accent,
// and the characters without an entry in the table pass through.
QString reescreveNumeroTitulo(const QString& numero)
{
    QString r = numero;
    const auto& trocas = trocasNumeroTitulo();
    for (QChar& c : r) {
        const auto it = trocas.constFind(c);
        if (it != trocas.cend())
            c = *it;
    }
    return r;
}

// The rewritten text goes straight into the field, so what was typed and what is stored can differ
// after the exit. In browse state nothing is touched.
void numeroTituloExit(db::Query& titulo, const QString& texto)
{
    if (titulo.editing())
        campoCabecalho(titulo, "NUMERO_TITULO").setAsString(reescreveNumeroTitulo(texto));
}

void verificaEmpresaPermitida(const QString& texto, ITelaTituloDetalhe& tela, const QString& controle)
{
    // Converted before the query is built: a text that is not an integer raises its own message
    // and the focus is not moved.
    const double codigo = inteiroCabecalho(texto);
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT /*PRG #4044*/ CODIGO_EMPRESA FROM KAVRO.EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA";
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigo);
    q.open();
    if (q.isEmpty()) {
        // The focus has to move before the throw, as nothing after it runs. This refusal is an
        // Error carrying its text, unlike the others in the header, which show a box themselves
        // and then throw Abort.
        tela.foca(controle);
        throw Error(QStringLiteral("Empresa não permitida!"));
    }
}

// The permission comes first, so a refused company changes neither the local nor the name.
// aplicaLocalCobranca then works from CODIGO_EMPRESA in the row and not from `texto`, so the row
// must already hold the typed code when this exit runs.
void empresaExit(db::Query& titulo, ITelaTituloDetalhe& tela, const QString& texto)
{
    if (texto.trimmed().isEmpty() || !titulo.editing())
        return;
    verificaEmpresaPermitida(texto, tela, QStringLiteral("DBEdit20"));
    aplicaLocalCobranca(titulo, tela);
    campoCabecalho(titulo, "RAZAO_SOCIAL_EMPRESA").setAsString(nomeEmpresaCabecalho(inteiroCabecalho(texto)));
}

// Uses the same permission check as the company but never calls aplicaLocalCobranca: typing a
// local must not have it replaced by the configured one.
void localExit(db::Query& titulo, ITelaTituloDetalhe& tela, const QString& texto)
{
    if (texto.trimmed().isEmpty() || !titulo.editing())
        return;
    verificaEmpresaPermitida(texto, tela, QStringLiteral("DBEdit13"));
    campoCabecalho(titulo, "RAZAO_SOCIAL_LOCAL").setAsString(nomeEmpresaCabecalho(inteiroCabecalho(texto)));
}

void aplicaLocalCobranca(db::Query& titulo, ITelaTituloDetalhe& tela)
{
    // For another origin the function does nothing at all: the local field and its button keep the
    // state and colour they had.
    if (campoCabecalho(titulo, "ORIGEM").asString() != QLatin1String("M"))
        return;
    db::Query q(QStringLiteral("Data_Base"));
    // The LEFT JOIN keeps the parameter when its company has no row in EMPRESA; the local is then
    // still applied and locked, with an empty name.
    q.sql() << "SELECT /*PRG #4044*/ P.CODIGO_EMPRESA_LOCAL, E.RAZAO_SOCIAL FROM KAVRO_FIN.PARAMETRO_LOCAL_COBRANCA P"
            << "  LEFT JOIN KAVRO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA_LOCAL"
            << " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND UPPER(P.USUARIO) = UPPER(USER)";
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(campoCabecalho(titulo, "CODIGO_EMPRESA").asFloat());
    q.open();
    // Opening the field again matters when the company changes: the previous one may have had a
    // parameter and left the field and the button locked.
    if (q.isEmpty()) {
        tela.habilita(QStringLiteral("DBEdit13"), true);
        tela.colore(QStringLiteral("DBEdit13"), CorControle::Branco);
        tela.habilita(QStringLiteral("B_Local"), true);
        return;
    }
    const bool inserindo = titulo.state() == db::DatasetState::Insert;
    // A local already stored wins over the parameter while editing. With parameter 3, a new title
    // gets 3, an edited title with local 0 or Null gets 3, and an edited title with local 7 keeps
    // 7.
    if (inserindo || campoCabecalho(titulo, "CODIGO_EMPRESA_LOCAL").asFloat() == 0) {
        // empresaExit gets here with the row already in edit. A call made in browse state opens
        // the edit itself, and only when there is something to write.
        if (!titulo.editing())
            titulo.edit();
        campoCabecalho(titulo, "CODIGO_EMPRESA_LOCAL").setAsFloat(q.fieldByName(QStringLiteral("CODIGO_EMPRESA_LOCAL")).asFloat());
        campoCabecalho(titulo, "RAZAO_SOCIAL_LOCAL").setAsString(q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString());
    }
    // The lock follows from the parameter existing, not from the copy above, so a title that kept
    // its own local is locked too.
    tela.habilita(QStringLiteral("DBEdit13"), false);
    tela.colore(QStringLiteral("DBEdit13"), CorControle::Menu);
    tela.habilita(QStringLiteral("B_Local"), false);
}

void especieExit(db::Query& titulo, ITelaTituloDetalhe& tela, const QString& texto)
{
    // Stays empty for a blank text, a row not being edited, a species not linked to the user and
    // one without a description. The single test below then refuses all four in the same way.
    QString descricao;
    if (!texto.trimmed().isEmpty() && titulo.editing()) {
        db::Query q(QStringLiteral("Data_Base"));
        q.sql() << "SELECT /*PRG #4044*/ E.DESCRICAO FROM KAVRO_FIN.ESPECIE_TITULO E WHERE E.CODIGO_ESPECIE = :CODIGO_ESPECIE"
                << kEspeciesDoUsuario;
        // Bound as text, so a species code need not be a number; the other code exits convert to
        // an integer first.
        q.paramByName(QStringLiteral("CODIGO_ESPECIE")).setAsString(texto.trimmed());
        q.open();
        if (!q.isEmpty())
            descricao = q.field(0).asString();
    }
    if (descricao.isEmpty()) {
        ui::dialogs().information(QStringLiteral("Espécie de título não permitida para o usuário! Por favor, verifique!"));
        tela.legenda(QStringLiteral("DBEdit15"), QString());
        // The message and the empty label come in any state, but the two columns are cleared only
        // in edit. They are cleared before the Abort, so the refused code does not stay in the
        // row.
        if (titulo.editing()) {
            campoCabecalho(titulo, "CODIGO_ESPECIE").clear();
            campoCabecalho(titulo, "DESCRICAO_ESPECIE_TITULO").clear();
        }
        throw Abort();
    }
    // Reached only with a description found, which already implies that the row is in edit, so no
    // further state test is needed.
    campoCabecalho(titulo, "DESCRICAO_ESPECIE_TITULO").setAsString(descricao);
}

// The supplier's columns are filled first and the two refusals come after, so when either one
// aborts the row already shows the data of the supplier it is about.
void fornecedorExit(db::Query& titulo, ITelaTituloDetalhe& tela, const QString& texto)
{
    if (texto.trimmed().isEmpty() || !titulo.editing())
        return;
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT /*PRG #4044*/ F.RAZAO_SOCIAL, F.CGC, F.TIPO_PESSOA, F.ID_ENTIDADE FROM KAVRO_MAT.FORNECEDOR F"
            << " WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR AND F.SITUACAO = 'A'";
    q.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(inteiroCabecalho(texto));
    q.open();
    // A code without an active supplier just empties the name and ends the exit: no box is shown
    // and the entity and blocking checks are not reached.
    if (q.isEmpty()) {
        campoCabecalho(titulo, "RAZAO_SOCIAL_FORNECEDOR").clear();
        return;
    }
    campoCabecalho(titulo, "RAZAO_SOCIAL_FORNECEDOR").setValue(q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).value());
    campoCabecalho(titulo, "CGC_FORNECEDOR").setValue(q.fieldByName(QStringLiteral("CGC")).value());
    campoCabecalho(titulo, "TIPO_PESSOA_FORNECEDOR").setValue(q.fieldByName(QStringLiteral("TIPO_PESSOA")).value());
    // A supplier without an entity skips this check. With one, any answer of entidadeAtiva other
    // than 1 counts as inactive.
    const db::Field& entidade = q.fieldByName(QStringLiteral("ID_ENTIDADE"));
    if (!entidade.isNull() && core::entidadeAtiva(entidade.asFloat()) != 1)
        recusaCabecalho(&ui::DialogService::error,
                        QStringLiteral("Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
    // Asked on the database of the supplier query, and only once the entity has passed: a supplier
    // both inactive and blocked gets the inactive message.
    if (dbpackages::SITUACAO_FORNECEDOR(q.database(), inteiroCabecalho(texto)) == QLatin1String("B")) {
        // Written out because the focus has to move between the box and the Abort, which
        // recusaCabecalho leaves no room for.
        ui::dialogs().warning(QStringLiteral("Não é possível realizar esta operação com um fornecedor bloqueado"),
                              QStringLiteral("Fornecedor bloqueado"));
        tela.foca(QStringLiteral("DBEdit2"));
        throw Abort();
    }
}

void bancoExit(db::Query& titulo, const QString& texto)
{
    if (texto.trimmed().isEmpty() || !titulo.editing())
        return;
    // An unknown bank is not refused here: the lookup's Null goes into NOME_BANCO and replaces the
    // name of the bank typed before.
    const QVariant nome = core::buscaCampo("KAVRO_FIN.BANCO", "NOME", "CODIGO_BANCO", "", inteiroCabecalho(texto));
    campoCabecalho(titulo, "NOME_BANCO").setValue(nome);
}

void contratoExit(db::Query& titulo, ITelaTituloDetalhe& tela, const QString& texto)
{
    // There is no test for the edit state, so the contract is checked in browse state as well.
    // Nothing is written to the row either way.
    if (campoCabecalho(titulo, "ORIGEM").asString() != QLatin1String("T") || texto.trimmed().isEmpty())
        return;
    db::Query q(QStringLiteral("Data_Base"));
    q.sql() << "SELECT /*PRG #4044*/ 1 FROM KAVRO_FIN.CONTRATO C, KAVRO_FIN.TIPO_CONTRATO TC"
            << " WHERE C.ID_CONTRATO = :ID_CONTRATO AND TC.TIPO_CONTRATO = C.TIPO_CONTRATO AND TC.TIPO IN ('FO', 'DP', 'CG')"
            << "   AND (C.CODIGO_FORNECEDOR IS NULL OR C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR)";
    q.paramByName(QStringLiteral("ID_CONTRATO")).setAsFloat(inteiroCabecalho(texto));
    // A title without a supplier binds 0, so in practice it is left with the contracts that have
    // no supplier of their own.
    q.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(campoCabecalho(titulo, "CODIGO_FORNECEDOR").asFloat());
    q.open();
    if (q.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Este contrato não pertence a este fornecedor !"));
        tela.foca(QStringLiteral("DBEdit18"));
        throw Abort();
    }
}

// Works in two steps: first the id of the account that links the favoured party to the title's
// supplier, then the full record of that account and party. Both the success and the refusal write
// to the row, and the label and mask are set last, from the person type found.
void favorecidoExit(db::Query& titulo, ITelaTituloDetalhe& tela)
{
    const double favorecido = campoCabecalho(titulo, "CODIGO_FAVORECIDO").asFloat();   // Null counts as 0
    if (favorecido == 0)
        return;
    // the first account of the party registered for the title's supplier
    db::Query conta(QStringLiteral("Data_Base"));
    // An aggregate without GROUP BY gives one row even when nothing matches, with Null in it. The
    // Null test on the id is therefore what tells that there is no account; "first" means the
    // lowest id, so of accounts 40 and 52 the exit takes 40.
    conta.sql() << "SELECT /*PRG #4044*/ MIN(CCE.ID_CONTA_CORRENTE_ENTIDADE) ID_CONTA"
                << "  FROM KAVRO_FIN.CONTA_CORRENTE_ENTIDADE CCE"
                << "  JOIN KAVRO_MAT.FORNECEDOR FV ON FV.ID_ENTIDADE = CCE.ID_ENTIDADE_FAVORECIDO"
                << "  JOIN KAVRO_MAT.FORNECEDOR F ON F.ID_ENTIDADE = CCE.ID_ENTIDADE"
                << " WHERE FV.CODIGO_FORNECEDOR = :CODIGO_FAVORECIDO AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR";
    conta.paramByName(QStringLiteral("CODIGO_FAVORECIDO")).setAsFloat(favorecido);
    conta.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(campoCabecalho(titulo, "CODIGO_FORNECEDOR").asFloat());
    conta.open();
    const QVariant idConta = conta.isEmpty() ? QVariant() : conta.field(0).value();
    // Stays null when there is no account, so the test further down covers that case and a lookup
    // that brings no record with the same refusal.
    std::unique_ptr<db::Params> r;
    if (!idConta.isNull())
        r = core::buscaRegistro("KAVRO_FIN.CONTA_CORRENTE_ENTIDADE CCE"
                                " JOIN KAVRO_MAT.FORNECEDOR FV ON FV.ID_ENTIDADE = CCE.ID_ENTIDADE_FAVORECIDO"
                                " LEFT JOIN KAVRO_FIN.BANCO B ON B.CODIGO_BANCO = CCE.CODIGO_BANCO",
                                "FV.ID_ENTIDADE, FV.RAZAO_SOCIAL, FV.CGC, FV.TIPO_PESSOA, CCE.CODIGO_BANCO, CCE.AGENCIA,"
                                " CCE.DIGITO_AGENCIA, CCE.CONTA, CCE.DIGITO_CONTA, B.NOME, CCE.TIPO_PESSOA TIPO_PESSOA_FAVORECIDO",
                                "CCE.ID_CONTA_CORRENTE_ENTIDADE", "", idConta);
    // This exit has no early return for browse state; it puts the row in edit itself, ahead of
    // both branches, because each of them writes columns.
    if (!titulo.editing())
        titulo.edit();
    const auto f = [&titulo](const char* n) -> db::Field& { return campoCabecalho(titulo, n); };
    // The columns are emptied before recusaCabecalho, which throws. CODIGO_FAVORECIDO is not among
    // them, so the typed code stays for the user to correct.
    if (!r) {
        for (const char* n : {"RAZAO_FAVORECIDO", "CGC_FAVORECIDO", "BANCO_FAV", "CODIGO_AGENCIA_FAV", "CONTA_CORRENTE_FAV"})
            f(n).clear();
        recusaCabecalho(&ui::DialogService::warning, QStringLiteral("Favorecido inválido, ou não ativo no Sistema!"));
    }
    const auto v = [&r](const char* n) { return db::convert::toString(r->paramByName(QLatin1String(n)).value()); };
    // The hyphen is always added: agency "1234" with digit "5" gives "1234-5", and a part that is
    // empty still leaves the hyphen beside the other one.
    const auto hifen = [](const QString& a, const QString& b) { return a + QLatin1Char('-') + b; };
    f("RAZAO_FAVORECIDO").setAsString(v("RAZAO_SOCIAL"));
    f("CGC_FAVORECIDO").setAsString(v("CGC"));
    // the parts in the list's columns, the texts shown in its calculated ones
    f("BANCO_FAV").setAsString(v("CODIGO_BANCO"));
    f("NOME_BANCO_FAV").setAsString(v("NOME"));
    f("CODIGO_AGENCIA_FAV").setAsString(v("AGENCIA"));
    f("DIGITO_AGENCIA_CCE").setAsString(v("DIGITO_AGENCIA"));
    f("CONTA_CORRENTE_FAV").setAsString(v("CONTA"));
    f("DIGITO_CONTA_FAVORECIDO_CCE").setAsString(v("DIGITO_CONTA"));
    // The person type is the one in the party's own FORNECEDOR row, the same value that picks the
    // label and the mask below.
    f("TIPO_PESSOA_FAVORECIDO_CCE").setAsString(v("TIPO_PESSOA"));
    f("CODIGO_BANCO_FAVORECIDO_CCE").setAsString(hifen(v("CODIGO_BANCO"), v("NOME")));
    f("AGENCIA_FAVORECIDO_CCE").setAsString(hifen(v("AGENCIA"), v("DIGITO_AGENCIA")));
    f("CONTA_FAVORECIDO_CCE").setAsString(hifen(v("CONTA"), v("DIGITO_CONTA")));
    // Keeps the link to the account itself; the other columns hold texts copied from it at the
    // time of the exit.
    f("ID_CONTA_CORRENTE_ENTIDADE").setValue(idConta);
    documentoFavorecido(tela, v("TIPO_PESSOA"));
}

void documentoFavorecido(ITelaTituloDetalhe& tela, const QString& tipoPessoa)
{
    // The comparison is exact, so an empty type or a lower-case "j" takes the CPF label and mask.
    const bool juridica = tipoPessoa == QLatin1String("J");
    tela.legenda(QStringLiteral("lblCGCFavorecido"), juridica ? QStringLiteral("CNPJ") : QStringLiteral("CPF"));
    const QVariant m = juridica ? core::valorConfiguracao("MASCARA_CNPJ") : core::valorConfiguracao("MASCARA_CPF");
    // A mask missing from the configuration becomes an empty one, which also replaces a mask left
    // by the other document type.
    tela.mascara(QStringLiteral("edtCGCFavorecido"), m.isNull() ? QString() : m.toString());
}

// Unlike inteiroCabecalho, a blank or non-integer text is no error here: it returns an empty
// description without a query, the same answer as for an order that does not exist.
QString descricaoOrdemVenda(const QString& texto)
{
    bool ok = false;
    const qlonglong id = texto.trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    const QVariant d = core::buscaCampo("KAVRO_VEN.ORDEM_VENDA", "DESCRICAO", "ID_ORDEM_VENDA", "", double(id));
    return d.isNull() ? QString() : d.toString();
}

// Reads the same EMPRESAS_PERMITIDAS as verificaEmpresaPermitida, so a company picked from the
// list also passes the exit. colunaResultado counts from 1: the code is the first column here,
// while in the species search it is the second.
framework::PesquisaCampo pesquisaEmpresa()
{
    framework::PesquisaCampo p;
    p.dialogo = framework::PesquisaCampo::Dialogo::Global5;
    p.sql = QStringLiteral("SELECT /*PRG #4044*/ E.CODIGO_EMPRESA \"Código Empresa\", E.RAZAO_SOCIAL \"Razão Social\""
                           "  FROM KAVRO_FIS.EMPRESA E"
                           " WHERE E.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM KAVRO.EMPRESAS_PERMITIDAS P)");
    p.colunaResultado = 1;
    p.campoPadrao = 2;
    p.palavra = true;
    return p;
}

framework::PesquisaCampo pesquisaEspecie()
{
    framework::PesquisaCampo p;
    // The "WHERE 1 = 1" is needed because the user's condition, shared with especieExit, begins
    // with AND.
    p.sql = QStringLiteral("SELECT /*PRG #4044*/ E.DESCRICAO \"Descrição\", E.CODIGO_ESPECIE \"Código\""
                           "  FROM KAVRO_FIN.ESPECIE_TITULO E WHERE 1 = 1") +
            QLatin1String(kEspeciesDoUsuario) + QStringLiteral(" ORDER BY E.DESCRICAO");
    p.colunaResultado = 2;
    p.wordSearch = false;
    return p;
}

// The SITUACAO = 'A' condition is that of fornecedorExit. The join with V_ENTIDADE also leaves out
// suppliers whose entity is not in that view.
framework::PesquisaCampo pesquisaFornecedor()
{
    framework::PesquisaCampo p;
    p.dialogo = framework::PesquisaCampo::Dialogo::Global5;
    p.sql = QStringLiteral("SELECT /*PRG #4044*/ F.RAZAO_SOCIAL \"Nome\", F.CODIGO_FORNECEDOR \"Código\", F.CGC \"CNPJ\","
                           "       F.NOME_FANTASIA \"Nome Fantasia\""
                           "  FROM KAVRO_MAT.FORNECEDOR F JOIN KAVRO_VEN.V_ENTIDADE VE ON VE.ID_ENTIDADE = F.ID_ENTIDADE"
                           " WHERE F.SITUACAO = 'A'");
    p.colunaResultado = 2;
    p.campoPadrao = 1;
    p.palavra = true;
    return p;
}

framework::PesquisaCampo pesquisaBanco()
{
    framework::PesquisaCampo p;
    p.sql = QStringLiteral("SELECT /*PRG #4044*/ B.NOME \"Banco\", B.CODIGO_BANCO \"Código\" FROM KAVRO_FIN.BANCO B"
                           " WHERE B.NOME LIKE :WordSearch");
    // wordSearch goes with the :WordSearch parameter in the statement; the searches that set it to
    // false have no such parameter, so text and flag must change together.
    p.colunaResultado = 2;
    p.wordSearch = true;
    return p;
}

framework::PesquisaCampo pesquisaIndice()
{
    framework::PesquisaCampo p;
    p.sql = QStringLiteral("SELECT /*PRG #4044*/ I.DESCRICAO \"Descricao\", I.CODIGO_INDICE \"Código\" FROM KAVRO_FIN.INDICE I");
    p.colunaResultado = 2;
    p.wordSearch = false;
    return p;
}

// Lists contracts under the type and supplier conditions of contratoExit. For a contract without a
// supplier the name shown is that of the contract type's supplier, through the NVL in the join.
framework::PesquisaCampo pesquisaContrato(db::Query& titulo)
{
    framework::PesquisaCampo p;
    p.dialogo = framework::PesquisaCampo::Dialogo::Global5;
    p.sql = QStringLiteral("SELECT /*PRG #4044*/ C.CODIGO_EMPRESA \"Empresa\", C.ID_CONTRATO \"Contrato\", F.RAZAO_SOCIAL \"Fornecedor\","
                           "       C.DATA \"Emissão\", C.DATA_VENCIMENTO \"Vencimento\", C.VALOR \"Valor\""
                           "  FROM KAVRO_FIN.CONTRATO C"
                           "  JOIN KAVRO_FIN.TIPO_CONTRATO TC ON TC.TIPO_CONTRATO = C.TIPO_CONTRATO AND TC.TIPO IN ('FO', 'DP', 'CG')"
                           "  LEFT JOIN KAVRO_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = NVL(C.CODIGO_FORNECEDOR, TC.CODIGO_FORNECEDOR_TIT)"
                           " WHERE (C.CODIGO_FORNECEDOR IS NULL OR C.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR)"
                           " ORDER BY C.ID_CONTRATO");
    p.colunaResultado = 2;
    p.palavra = true;
    const double fornecedor = campoCabecalho(titulo, "CODIGO_FORNECEDOR").asFloat();
    // The supplier is captured by value, so the function can run later, when the dialog opens the
    // query, without needing the title's dataset. A change of supplier after this point is not
    // seen; the search has to be built anew.
    p.vincula = [fornecedor](db::Query& q) { q.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(fornecedor); };
    return p;
}

framework::PesquisaCampo pesquisaMatricula(db::Query& titulo)
{
    framework::PesquisaCampo p;
    p.dialogo = framework::PesquisaCampo::Dialogo::Global5;
    p.sql = QStringLiteral("SELECT /*PRG #4044*/ M.ID_MATRICULA \"Matricula\", M.ANO \"Ano\", M.ID_PESSOA_MATRICULADA \"Código\","
                           "       P.NOME \"Aluno\", M.SITUACAO \"Situação\""
                           "  FROM KAVRO_ACAD.MATRICULA M"
                           "  JOIN KAVRO_ACAD.PESSOA P ON P.ID_PESSOA = M.ID_PESSOA_MATRICULADA"
                           "  JOIN KAVRO_ACAD.SERIE S ON S.ID_SERIE = M.ID_SERIE"
                           "  JOIN KAVRO_ACAD.CURSO C ON C.ID_CURSO = S.ID_CURSO"
                           " WHERE C.CODIGO_EMPRESA = :CODIGO_EMPRESA"
                           " ORDER BY P.NOME, M.ANO");
    p.colunaResultado = 1;
    p.palavra = true;
    // Read now and captured by value, as for the contracts. A title without a company binds 0.
    const double empresa = campoCabecalho(titulo, "CODIGO_EMPRESA").asFloat();
    p.vincula = [empresa](db::Query& q) { q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa); };
    return p;
}

framework::PesquisaCampo pesquisaFavorecido(db::Query& titulo)
{
    // Checked before anything is built, so the caller gets no search to open: the Abort leaves the
    // button's click.
    if (campoCabecalho(titulo, "CODIGO_FORNECEDOR").asFloat() == 0)
        recusaCabecalho(&ui::DialogService::error, QStringLiteral("Informe o Fornecedor!"));
    framework::PesquisaCampo p;
    p.dialogo = framework::PesquisaCampo::Dialogo::Global5;
    // Uses the joins of favorecidoExit, so a party picked here has an account that the exit can
    // find. There is one row per account but the result is the party's code, and from that code
    // the exit takes the lowest account id.
    p.sql = QStringLiteral("SELECT /*PRG #4044*/ FV.CODIGO_FORNECEDOR \"Código\", FV.RAZAO_SOCIAL \"Razão Social\","
                           "       CCE.CONTA || '-' || CCE.DIGITO_CONTA \"Conta\", CCE.AGENCIA || '-' || CCE.DIGITO_AGENCIA \"Agência\","
                           "       FV.CGC \"CNPJ\""
                           "  FROM KAVRO_FIN.CONTA_CORRENTE_ENTIDADE CCE"
                           "  JOIN KAVRO_MAT.FORNECEDOR FV ON FV.ID_ENTIDADE = CCE.ID_ENTIDADE_FAVORECIDO"
                           "  JOIN KAVRO_MAT.FORNECEDOR F ON F.ID_ENTIDADE = CCE.ID_ENTIDADE"
                           " WHERE F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR");
    p.colunaResultado = 1;
    p.campoPadrao = 2;
    p.operadorPadrao = 3;
    p.palavra = true;
    const double fornecedor = campoCabecalho(titulo, "CODIGO_FORNECEDOR").asFloat();
    p.vincula = [fornecedor](db::Query& q) { q.paramByName(QStringLiteral("CODIGO_FORNECEDOR")).setAsFloat(fornecedor); };
    return p;
}

framework::PesquisaCampo pesquisaOrdemVenda()
{
    framework::PesquisaCampo p;
    p.dialogo = framework::PesquisaCampo::Dialogo::Global5;
    p.sql = QStringLiteral("SELECT /*PRG #7801*/ OV.DESCRICAO \"Descrição\", OV.ID_ORDEM_VENDA \"Nº Orden de Venda\","
                           "       OV.NUMERO_REFERENCIA_FRIGORIFICO \"N° Ref. Frigorífico\","
                           "       OV.NUMERO_REFERENCIA_CLIENTE \"N° Ref. Cliente\""
                           "  FROM KAVRO_VEN.ORDEM_VENDA OV");
    // The second column is the order's id, the value descricaoOrdemVenda expects.
    p.colunaResultado = 2;
    p.palavra = true;
    return p;
}

} // namespace kavro::payables
