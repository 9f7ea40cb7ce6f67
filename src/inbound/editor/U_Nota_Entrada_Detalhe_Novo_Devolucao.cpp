// The origin invoice and the occurrence reports of the invoice editor: the origin search, linking
// and unlinking a report (written at once, outside the editor's save), the totals a report brings
// and the financial rule of a card-paid order. The rules are the plain unit BoletimOcorrencia.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "core/U_KAVRO_Financeiro.h"
#include "core/U_KAVRO_Sessao.h"
#include "framework/search/C_PesquisaGlobal.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "inbound/nota/CategoriaEntrada.h"
#include "inbound/vinculos/BoletimOcorrencia.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"

#include <QGroupBox>
#include <QToolButton>

namespace kavro::inbound {

namespace {

// The key is read from the record at each call instead of being kept, so a caller that has just
// run Grava() gets the key the record holds after the save.
double chaveNotaDevolucao(db::Query& nota)
{
    return nota.fieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).asFloat();
}

// Rethrows the captured exception to sort it by type and returns its text. Abort and unknown types
// give an empty string, so the callers' dialog then shows only its fixed prefix. The Abort handler
// must stay first: handlers are tried in order, and a base class listed before it would take it.
QString mensagemDevolucao(const std::exception_ptr& erro)
{
    try {
        std::rethrow_exception(erro);
    } catch (const Abort&) {
        return {};
    } catch (const Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return {};
    }
}

// The list of linked reports read again after a failure; one that fails too stays closed.
void reabreBoletinsDevolucao(db::Query& lista, double chave)
{
    // Nothing leaves this function, because its callers are already handling a failure and must
    // still show the original cause.
    try {
        lista.close();
        lista.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(chave);
        lista.open();
    } catch (...) {
        lista.close();
    }
}

} // namespace

// Runs one search and returns the chosen row's result column; callers treat a null value as
// nothing chosen. The pesquisaNota hook, when set, replaces both dialogs and receives the whole
// request. Otherwise primeiraGeracao picks the dialog, and one that does not exist raises an Error
// before anything is opened.
QVariant TF_Nota_Entrada_Detalhe_Novo::abrePesquisaNota(const PedidoPesquisaNota& pedido, bool primeiraGeracao)
{
    if (pesquisaNota)
        return pesquisaNota(pedido);
    if (primeiraGeracao) {
        if (!framework::F_PesquisaGlobal)
            throw Error(QStringLiteral("A pesquisa não está disponível."));
        framework::TF_PesquisaGlobal& p = *framework::F_PesquisaGlobal;
        // The SQL text goes in before vincula runs, since the binding looks its parameters up by
        // name in this query.
        p.Query.sql() = QStringList{pedido.sql};
        if (pedido.vincula)
            pedido.vincula(p.Query);
        p.ResultField = pedido.colunaResultado;
        p.WordSearch = pedido.pesquisaPalavra;
        return p.Open();
    }
    if (!framework::F_PesquisaGlobal5)
        throw Error(QStringLiteral("A pesquisa não está disponível."));
    return framework::F_PesquisaGlobal5->Open(pedido.sql, pedido.colunaResultado, pedido.colunaResultado, 1,
                                              framework::pgSingle, QString(), pedido.vincula);
}

// Works in two steps: the dialog gives back a single column, and a second query reads the number,
// series and party of that row. The invoice enters edit state only once the row is found, so a
// cancelled search leaves it untouched.
void TF_Nota_Entrada_Detalhe_Novo::b_NF_OrigemClick(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    db::Query& nota = *MainTable;
    if (dbNFOrigem->isEnabled())
        dbNFOrigem->setFocus();
    // The field DBEdit1 is bound to tells whether the party is a client or a supplier. The same
    // flag must choose the SQL, the value bound and the field written at the end.
    const bool modoCliente = DBEdit1->dataField() == QLatin1String("CODIGO_CLIENTE");
    const QVariant parte = nota.fieldByName(modoCliente ? QStringLiteral("CODIGO_CLIENTE") : QStringLiteral("CODIGO_FORNECEDOR")).value();
    const QVariant empresa = nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    // Without a party, the SQL is built for none and CODIGO_PARTE is not bound; both sides have to
    // follow this one flag.
    const bool comParte = !parte.isNull();
    PedidoPesquisaNota pedido;
    pedido.sql = sqlPesquisaNotaOrigem(modoCliente, comParte, false);
    pedido.colunaResultado = 5;
    pedido.pesquisaPalavra = true;
    // Binds the dialog's query and the second query below alike. It captures locals by reference,
    // so it must not outlive this call.
    pedido.vincula = [&](db::Query& q) {
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresa);
        if (comParte)
            q.paramByName(QStringLiteral("CODIGO_PARTE")).setValue(parte);
    };
    const QVariant escolhida = abrePesquisaNota(pedido, false);
    if (escolhida.isNull())
        return;
    db::Query origem(nota.database());
    // The last argument, true here, asks for the variant that takes CHAVE on top of the parameters
    // vincula fills.
    origem.sql() << sqlPesquisaNotaOrigem(modoCliente, comParte, true);
    pedido.vincula(origem);
    origem.paramByName(QStringLiteral("CHAVE")).setValue(escolhida);
    origem.open();
    if (origem.isEmpty())
        return;
    if (!nota.editing())
        nota.edit();
    // The fields are taken by position: 0 is the number, 1 the series and 2 the party, so the
    // column order of the SQL matters here.
    nota.fieldByName(QStringLiteral("NOTA_COMPLEMENTO")).setValue(origem.field(0).value());
    nota.fieldByName(QStringLiteral("SERIE_COMPLEMENTO")).setValue(origem.field(1).value());
    nota.fieldByName(modoCliente ? QStringLiteral("CODIGO_CLIENTE") : QStringLiteral("CODIGO_FORNECEDOR")).setValue(origem.field(2).value());
    // Writing the field from code does not leave the edit, so its exit handler is called by hand.
    DBEdit1Exit(DBEdit1);
}

void TF_Nota_Entrada_Detalhe_Novo::dbNFOrigemKeyDown(QObject* /*Sender*/, int& key)
{
    if (key == Qt::Key_F3 && b_NF_Origem->isEnabled()) {
        key = 0;
        b_NF_OrigemClick(b_NF_Origem);
    }
}

// Adds one report's value to the invoice totals or takes it out, in the record only; saving is
// left to the callers. Both call it before Q_BO is reopened, so the list it examines is still the
// one from before the change.
void TF_Nota_Entrada_Detalhe_Novo::PreencherDados(double BO, bool Adiciona)
{
    db::Query& nota = *MainTable;
    // valorBoletimNota, when set, supplies the value in place of the sum over the report's stored
    // items.
    const double valor =
        valorBoletimNota ? valorBoletimNota(BO) : valorBoletimOcorrencia(leItensBoletimOcorrencia(nota.database(), BO));
    const bool outros = Q_BO.active() && !Q_BO.isEmpty();
    const TotaisBoletim t = totaisComBoletim(nota.fieldByName(QStringLiteral("TOTAL_PRODUTOS")).asFloat(), valor, Adiciona, outros);
    if (!nota.editing())
        nota.edit();
    // A first report also brings its client to the invoice, while an emission date already filled
    // in is kept; only a null one takes the server's date.
    if (t.primeiro) {
        nota.fieldByName(QStringLiteral("CODIGO_CLIENTE")).setValue(clienteBoletim(nota.database(), BO));
        DBEdit1Exit(DBEdit1);
        if (nota.fieldByName(QStringLiteral("DATA_EMISSAO")).isNull())
            nota.fieldByName(QStringLiteral("DATA_EMISSAO")).setAsDate(core::dataServidor().date());
    }
    nota.fieldByName(QStringLiteral("TOTAL_PRODUTOS")).setAsFloat(t.totalProdutos);
    nota.fieldByName(QStringLiteral("VALOR_TOTAL")).setAsFloat(t.valorTotal);
}

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton8Click(QObject* /*Sender*/)
{
    if (!MainTable)
        return;
    db::Query& nota = *MainTable;
    const db::Database db = nota.database();
    PedidoPesquisaNota pedido;
    pedido.sql = sqlPesquisaBoletins();
    pedido.colunaResultado = 1;
    pedido.pesquisaPalavra = true;
    const QVariant empresa = nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    const QVariant cliente = nota.fieldByName(QStringLiteral("CODIGO_CLIENTE")).value();
    const QVariant cgc = nota.fieldByName(QStringLiteral("CGC_CLIENTE")).value();
    pedido.vincula = [&](db::Query& q) {
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresa);
        q.paramByName(QStringLiteral("CODIGO_CLIENTE")).setValue(cliente);
        q.paramByName(QStringLiteral("CGC_CLIENTE")).setValue(cgc);
    };
    const QVariant escolhido = abrePesquisaNota(pedido, false);
    if (!escolhido.isNull()) {
        const double bo = db::convert::toFloat(escolhido);
        if (DBEdit7->hasFocus())
            DBEdit29->setFocus();
        // Checked before any field changes. The Abort is raised outside the try below, so it skips
        // the release, the second message and the refresh at the end.
        if (!boletimTemItens(db, bo)) {
            ui::dialogs().warning(QStringLiteral("Não foram encontrados itens para este B.O. selecionado ! Favor verificar este B.O. "));
            throw Abort();
        }
        // Kept as variants, so that a null total is put back as null and not as zero.
        const QVariant totalProdutos = nota.fieldByName(QStringLiteral("TOTAL_PRODUTOS")).value();
        const QVariant valorTotal = nota.fieldByName(QStringLiteral("VALOR_TOTAL")).value();
        try {
            // With reports already listed only the totals change here. The first one also saves
            // the invoice, so that the link is written against a stored record, and edit state is
            // entered again if the save left it.
            if (Q_BO.active() && !Q_BO.isEmpty()) {
                PreencherDados(bo, true);
            } else {
                PreencherDados(bo, true);
                if (!nota.editing())
                    nota.edit();
                Grava();
                if (!nota.editing())
                    nota.edit();
            }
            vinculaBoletim(db, bo, chaveNotaDevolucao(nota), v_atualiza_boletim);
            Q_BO.close();
            Q_BO.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(chaveNotaDevolucao(nota));
            Q_BO.open();
        } catch (...) {
            const QString causa = mensagemDevolucao(std::current_exception());
            // The release is tried whichever step failed, and its own failure is swallowed so that
            // the totals are still put back.
            try {
                liberaBoletim(db, bo, v_atualiza_boletim);
            } catch (...) {
                // the connection that failed cannot release it either
            }
            if (nota.active() && !nota.editing())
                nota.edit();
            nota.fieldByName(QStringLiteral("TOTAL_PRODUTOS")).setValue(totalProdutos);
            nota.fieldByName(QStringLiteral("VALOR_TOTAL")).setValue(valorTotal);
            reabreBoletinsDevolucao(Q_BO, chaveNotaDevolucao(nota));
            ui::dialogs().error(QStringLiteral("Problemas ao adicionar o B.O.! ") + causa);
        }
    }
    // From here on the refresh also runs after a cancelled search or a failure already reported,
    // not just after a successful link.
    AtualizaValorNota();
    Valor_Total(this);
    PesoNota();
    vSelecao = true;
    for (const DatasetFilhoNota& filho : datasetsFilhos())
        if (filho.dataset == &Q_Item_Entrada)
            reabreDatasetFilho(filho, chaveNotaDevolucao(nota));
    vSelecao = false;
    // isHidden() reads the group's own flag; isVisible() would also be false while the tab holding
    // it is not shown. The combo is enabled first and locked again only if a card-paid order is
    // found, so it follows the current links.
    if (!GRB_RegraFinanceira->isHidden()) {
        cxDB_RegraFinanceira->setEnabled(true);
        if (possuiBoletimPedidoCartao(chaveNotaDevolucao(nota))) {
            if (!nota.editing())
                nota.edit();
            nota.fieldByName(QStringLiteral("REGRA_FINANCEIRA_DEVOLUCAO")).setAsString(QStringLiteral("R"));
            cxDB_RegraFinanceira->setEnabled(false);
        }
    }
}

void TF_Nota_Entrada_Detalhe_Novo::SpeedButton9Click(QObject* /*Sender*/)
{
    if (!MainTable || !SpeedButton9->isEnabled())
        return;
    db::Query& nota = *MainTable;
    const db::Database db = nota.database();
    const double chave = chaveNotaDevolucao(nota);
    // Zero means no report was picked yet, so the handler below has nothing to link again.
    double bo = 0;
    try {
        // The question comes first, even with an empty list. Answering no still reopens the list
        // and applies the financial rule again.
        if (ui::dialogs().confirm(QStringLiteral("Deseja excluir o registro selecionado?")) == ui::Button::Yes && Q_BO.active()
            && !Q_BO.isEmpty()) {
            bo = Q_BO.fieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).asFloat();
            // The release is written before the totals change, and the key is read beforehand
            // because the list is reopened further down.
            liberaBoletim(db, bo, v_atualiza_boletim);
            PreencherDados(bo, false);
        }
        Q_BO.close();
        Q_BO.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsFloat(chave);
        Q_BO.open();
        if (!GRB_RegraFinanceira->isHidden()) {
            cxDB_RegraFinanceira->setEnabled(true);
            if (possuiBoletimPedidoCartao(chave)) {
                if (!nota.editing())
                    nota.edit();
                nota.fieldByName(QStringLiteral("REGRA_FINANCEIRA_DEVOLUCAO")).setAsString(QStringLiteral("R"));
                cxDB_RegraFinanceira->setEnabled(false);
            }
        }
    } catch (...) {
        const QString causa = mensagemDevolucao(std::current_exception());
        // Undoes the release. It also runs when the release itself failed, as bo is set before
        // that call.
        if (bo != 0) {
            try {
                vinculaBoletim(db, bo, chave, v_atualiza_boletim);
            } catch (...) {
                // the connection that failed cannot link it again either
            }
        }
        reabreBoletinsDevolucao(Q_BO, chave);
        ui::dialogs().error(QStringLiteral("Problemas ao excluir o B.O.! ") + causa);
    }
}

// Without an invoice dataset the question goes to the connection named Data_Base.
bool TF_Nota_Entrada_Detalhe_Novo::possuiBoletimPedidoCartao(double sequencialNotaEntrada)
{
    return core::boletimPedidoCartao(MainTable ? MainTable->database() : db::Database::named(QStringLiteral("Data_Base")),
                                     sequencialNotaEntrada);
}

// Asks the database on each call, so the answer follows links written a moment ago; with no
// invoice loaded nothing is blocked.
bool TF_Nota_Entrada_Detalhe_Novo::regraFinanceiraBloqueada()
{
    return MainTable && possuiBoletimPedidoCartao(chaveNotaDevolucao(*MainTable));
}

} // namespace kavro::inbound
