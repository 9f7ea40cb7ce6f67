/*
 * Keeps the titles table of a CT-e in step with what the user does: it rebuilds the rows from the
 * import state, or adds and deletes them by hand. A rebuild asks the engine for a carrier rule,
 * computes the list with the shared title functions and hands it back to the engine to insert. The
 * button states live on the engine's screen object, the grid lock and focused column here.
 */
#include "xmlimport/TitulosImportacao.h"

#include "platform/db/MemDataset.h"
#include "xmlimport/MotorImportacaoXml.h"

namespace kavro::xmlimport {

// Only 1 marks an advance; other numbers get the default colour.
CorTitulo corTitulo(int adiantamento) { return adiantamento == 1 ? CorTitulo::Azul : CorTitulo::Padrao; }

RegrasTitulosImportacao::RegrasTitulosImportacao(MotorImportacaoXml& motor) : motor_(motor) {}

// An unset document type counts as not being a CT-e.
bool RegrasTitulosImportacao::cte() const { return motor_.tipoDocumentoXML && *motor_.tipoDocumentoXML == QLatin1String("CTe"); }

db::Query& RegrasTitulosImportacao::tabela() { return motor_.tabelas.RxMTitulos; }

void RegrasTitulosImportacao::geraTitulosAutomaticos()
{
    if (!cte() || !motor_.documento())
        return;
    QString razaoSocial;
    std::optional<RegraParcelasTransportadora> regra = motor_.regraTransportadora(&razaoSocial);
    TelaImportacao& tela = motor_.tela;
    // Everything is unlocked first, so moving from a carrier with a rule to one without gives the
    // buttons and the grid back.
    tela.sbInserirTituloHabilitado = true;
    tela.sbExcluirTituloHabilitado = true;
    gradeEditavel = true;
    motor_.tabelas.RxMTitulos.emptyTable();
    std::vector<TituloDocumento> titulos;
    const EstadoImportacao& e = motor_.estado;
    if (regra) {
        tela.sbInserirTituloHabilitado = false;
        tela.sbExcluirTituloHabilitado = false;
        gradeEditavel = false;
        // No approval criterion here: the last instalment always takes the remainder and the first
        // is approved whenever there are several; no advance is subtracted.
        regra->criterioAprovacao = QStringLiteral("S");
        titulos = titulosRegraTransportadora(*regra, decimalXml(e.ValorTotal), e.NumeroNota, dataDeTexto(e.DataEmissao));
    } else {
        // The advances keep their default of 0 and no carrier rule is passed, so the list comes
        // from the duplicates or the invoice group. With the component fallback off, a group
        // without vOrig gives a title without a value.
        DadosTitulosDocumento dados;
        dados.numeroNota = e.NumeroNota;
        dados.dataEmissao = e.DataEmissao;
        dados.valorTotal = e.ValorTotal;
        dados.faturaUsaComponente = false;
        titulos = titulosDoDocumento(*motor_.documento(), dados);
    }
    // The counter starts at 0 because the table was emptied above.
    int sequencial = 0;
    motor_.insereTitulos(titulos, razaoSocial, sequencial);
}

void RegrasTitulosImportacao::sbInserirTituloClick()
{
    if (!cte())
        return;
    db::Query& t = tabela();
    t.append();
    t.fieldByName(QStringLiteral("Valor")).setAsFloat(0);
    t.fieldByName(QStringLiteral("NumeroDuplicata")).setAsString(QStringLiteral("0"));
    const QDate emissao = dataDeTexto(motor_.estado.DataEmissao);
    // When the issue date cannot be read, the due date is not set here.
    if (emissao.isValid())
        t.fieldByName(QStringLiteral("DataVencimento")).setAsDate(emissao);
    t.fieldByName(QStringLiteral("Fornecedor")).setAsFloat(motor_.estado.codFornec);
    t.fieldByName(QStringLiteral("RazaoSocial")).setAsString(motor_.tela.remetente);
    t.post();
    if (motor_.geracao().inclusaoTituloFocaGrade())
        colunaFocada = QStringLiteral("Fornecedor");
}

void RegrasTitulosImportacao::sbExcluirTituloClick()
{
    if (!cte())
        return;
    db::Query& t = tabela();
    // A closed or empty table has no current row to delete, so the click does nothing.
    if (t.active() && !t.isEmpty())
        t.deleteRecord();
}

void RegrasTitulosImportacao::escolheFornecedor()
{
    motor_.itens().escolheCodigoEm(PesquisaFornecedor, tabela(), QStringLiteral("Fornecedor"));
}

bool RegrasTitulosImportacao::iniciaEdicao()
{
    db::Query& t = tabela();
    if (t.isEmpty() || t.fieldByName(QStringLiteral("Adiantamento")).asInteger() != 1)
        return true;
    // Cancelling drops whatever was already typed in the advance row.
    if (t.editing())
        t.cancel();
    return false;
}

} // namespace kavro::xmlimport
