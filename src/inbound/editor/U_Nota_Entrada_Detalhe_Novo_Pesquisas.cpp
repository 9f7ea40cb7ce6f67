// The invoice header's coded look-ups: company, currency, requester, carrier, transport modality with
// the plate, the two cities, the commission closings and the date locks. The rules are in
// LookupsCabecalhoNota; these handlers read the controls, call them and show the result.
#include "inbound/editor/U_Nota_Entrada_Detalhe_Novo.h"

#include "core/U_KAVRO_Consultas.h"
#include "core/U_KAVRO_Verificacoes.h"
#include "framework/search/C_PesquisaGlobal.h"
#include "framework/search/C_PesquisaGlobal5.h"
#include "framework/widgets/FormControlHelpers.h"
#include "framework/widgets/dbcontrols/DBCheckBox.h"
#include "framework/widgets/dbcontrols/DBComboBox.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/editor/ApoioCabecalhoNota.h"
#include "inbound/nota/ContraparteNota.h"
#include "inbound/nota/EstadoTelaNota.h"
#include "inbound/nota/FormatoSerie.h"
#include "inbound/nota/FreteNota.h"
#include "inbound/nota/ListaNotasEntrada.h"
#include "inbound/nota/LookupsCabecalhoNota.h"
#include "inbound/nota/ModeloDocumentoNota.h"
#include "inbound/nota/NumeroCampo.h"
#include "inbound/workspace/U_Nota_Entrada_Novo.h"
#include "platform/core/Exceptions.h"
#include "platform/db/Field.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace kavro::inbound {

// ---- company, currency, requester ----

void TF_Nota_Entrada_Detalhe_Novo::b_empresaClick(QObject* /*Sender*/)
{
    DBEdit5->setFocus();
    // The exit handler runs only when gravaEscolhaCabecalho returns true; otherwise the company's
    // name, state and country stay as they are.
    if (gravaEscolhaCabecalho(*MainTable, "CODIGO_EMPRESA", pesquisaGlobalCabecalho(sqlPesquisaEmpresa(), 1, false)))
        DBEdit5Exit(DBEdit5);
}

// Validates the company and copies its name, state and country to the invoice. A refused company
// is erased from the field before the abort, unlike a refused document model, whose code stays.
// The SEFAZ panel is set up again at the end because its rule depends on the company.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit5Exit(QObject* /*Sender*/)
{
    if (!notaEditando())
        return;
    db::Query& nota = *MainTable;
    const EmpresaNota e = leEmpresaNota(valorNota(QStringLiteral("CODIGO_EMPRESA")));
    if (!e.permitida) {
        ui::dialogs().error(QStringLiteral("Empresa não permitida ou não cadastrada!"));
        nota.fieldByName(QStringLiteral("CODIGO_EMPRESA")).setValue(QVariant());
        DBEdit5->setFocus();
        throw Abort();
    }
    nota.fieldByName(QStringLiteral("RAZAO_SOCIAL_EMPRESA")).setValue(e.razaoSocial);
    nota.fieldByName(QStringLiteral("UF_EMPRESA")).setValue(e.uf);
    nota.fieldByName(QStringLiteral("CODIGO_PAIS")).setValue(e.codigoPais);
    // Needed even though the key's exit handler makes the same call: that handler is skipped for a
    // blank key and returns early for an imported invoice, and the panel must follow the new
    // company in those cases too.
    configuraConsultaSefaz();
    if (!vazioCabecalho(valorNota(QStringLiteral("CHAVE_ACESSO_NFE")))) {
        // the key is checked again for the new company
        v_ChaveAcessoNfe.clear();
        ErroChaveAcessoSefaz = QStringLiteral("N");
        DBEdit_ChaveAcessoNFeExit(DBEdit_ChaveAcessoNFe);
    }
}

void TF_Nota_Entrada_Detalhe_Novo::b_moedaClick(QObject* /*Sender*/)
{
    DBEdit31->setFocus();
    if (gravaEscolhaCabecalho(*MainTable, "CODIGO_INDICE", pesquisaGlobalCabecalho(sqlPesquisaIndice(), 2, false)))
        DBEdit31Exit(DBEdit31);
}

// Only refreshes the description from the code. There is no refusal here: whatever buscaCampo
// returns for an unknown code becomes the description.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit31Exit(QObject* /*Sender*/)
{
    if (!notaEditando())
        return;
    MainTable->fieldByName(QStringLiteral("DESCRICAO_INDICE"))
        .setValue(core::buscaCampo("kavro_fin.indice", "descricao", "codigo_indice", "", valorNota(QStringLiteral("CODIGO_INDICE"))));
}

void TF_Nota_Entrada_Detalhe_Novo::b_solicitanteClick(QObject* /*Sender*/)
{
    DBEdit11->setFocus();
    if (gravaEscolhaCabecalho(*MainTable, "CODIGO_FUNCIONARIO", pesquisaGlobalCabecalho(sqlPesquisaSolicitante(), 2, true)))
        DBEdit11Exit(DBEdit11);
}

// Looks up the requester and writes the name before testing whether the entity is active, so the
// name is already in the record when an inactive requester is refused.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit11Exit(QObject* /*Sender*/)
{
    if (!notaEditando())
        return;
    const SolicitanteNota s = leSolicitante(valorNota(QStringLiteral("CODIGO_FUNCIONARIO")));
    MainTable->fieldByName(QStringLiteral("NOME")).setValue(s.nome);
    // A null name means the lookup gave no requester, so there is no entity to test and no message
    // is shown.
    if (!s.nome.isNull() && core::entidadeAtiva(numeroOuZero(s.idEntidade)) == 0) {
        recusaCabecalho(DBEdit11, true, QStringLiteral("Atenção! Esse Solicitante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
    }
}

// ---- carrier, transport modality, plate and cities ----

void TF_Nota_Entrada_Detalhe_Novo::b_transportadoraClick(QObject* /*Sender*/)
{
    DBEdit13->setFocus();
    if (gravaEscolhaCabecalho(*MainTable, "SEQUENCIAL_TRANSPORTADORA", pesquisaGlobalCabecalho(sqlPesquisaTransportadora(), 2, true)))
        DBEdit13Exit(DBEdit13);
}

// Fills the carrier's name and plate from its code. The enabled state of b_transportadora acts as
// the lock: while the button is disabled nothing is looked up or written, also when
// sugereTransportadora calls this handler.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit13Exit(QObject* /*Sender*/)
{
    if (!notaEditando() || !b_transportadora->isEnabled())
        return;
    db::Query& nota = *MainTable;
    const QVariant codigo = valorNota(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"));
    // Zero, negative and blank codes all count as no carrier: the name is cleared and no lookup or
    // message follows.
    if (numeroOuZero(codigo) <= 0) {
        nota.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setValue(QVariant());
        return;
    }
    const TransportadoraNota t = leTransportadora(codigo);
    if (!t.encontrada) {
        recusaCabecalho(DBEdit13, false, QStringLiteral("Tranportadora não encontrada ou não cadastrada!"));
    }
    // The plate and its state come from the carrier's registration, so each exit with a carrier
    // that was found replaces what was typed in them.
    nota.fieldByName(QStringLiteral("PLACA_VEICULO")).setValue(t.placa);
    nota.fieldByName(QStringLiteral("UF_PLACA")).setValue(t.ufPlaca);
    nota.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setValue(t.razaoSocial);
    // Tested after the fields are written, so the inactive carrier's data is already in the record
    // when the refusal is raised.
    if (core::entidadeAtiva(numeroOuZero(t.idEntidade)) == 0) {
        recusaCabecalho(DBEdit13, true, QStringLiteral("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "));
    }
}

void TF_Nota_Entrada_Detalhe_Novo::b_modalidadeClick(QObject* /*Sender*/)
{
    DBEdit17->setFocus();
    if (gravaEscolhaCabecalho(*MainTable, "CODIGO_MODALIDADE_TRANSPORTE", pesquisaGlobalCabecalho(sqlPesquisaModalidadeTransporte(), 1, true)))
        DBEdit17Exit(DBEdit17);
}

// Resolves the modality code to its id and description and decides whether the plate is asked for.
// UTILIZA_PLACA is stored with the invoice as well as applied to the screen: a modality with 1
// shows the plate controls, one with 0 hides them.
void TF_Nota_Entrada_Detalhe_Novo::DBEdit17Exit(QObject* /*Sender*/)
{
    if (!notaEditando())
        return;
    db::Query& nota = *MainTable;
    const QVariant codigo = valorNota(QStringLiteral("CODIGO_MODALIDADE_TRANSPORTE"));
    // A blank modality is allowed. Its dependent fields are reset so that no id or description of
    // the former modality remains.
    if (vazioCabecalho(codigo)) {
        nota.fieldByName(QStringLiteral("ID_MODALIDADE_TRANSPORTE")).setValue(QVariant());
        nota.fieldByName(QStringLiteral("DESCRICAO_MODALIDADE_TRANSP")).setValue(QString());
        nota.fieldByName(QStringLiteral("UTILIZA_PLACA")).setValue(0);
        return;
    }
    const ModalidadeTransporteNota m = leModalidadeTransporte(codigo);
    if (!m.encontrada) {
        recusaCabecalho(DBEdit17, false, QStringLiteral("Modalidade de Transporte não encontrada!"));
    }
    nota.fieldByName(QStringLiteral("ID_MODALIDADE_TRANSPORTE")).setValue(m.id);
    nota.fieldByName(QStringLiteral("DESCRICAO_MODALIDADE_TRANSP")).setValue(m.descricao);
    nota.fieldByName(QStringLiteral("UTILIZA_PLACA")).setValue(m.utilizaPlaca);
    exibePlaca(numeroOuZero(m.utilizaPlaca) == 1);
}

// Switches the label, the plate and its state together. Only visibility changes; the values in the
// record are not touched.
void TF_Nota_Entrada_Detalhe_Novo::exibePlaca(bool visivel)
{
    lblPlaca->setVisible(visivel);
    DBEditPlaca->setVisible(visivel);
    DBEditUFPlaca->setVisible(visivel);
}

void TF_Nota_Entrada_Detalhe_Novo::btnCidadeOrigemClick(QObject* /*Sender*/)
{
    DBEdit19->setFocus();
    // Origin and destination use the same city search and differ only in the field that receives
    // the id and in the exit handler that fetches the description.
    if (gravaEscolhaCabecalho(*MainTable, "ORIGEM_FRETE", pesquisaGlobal5Cabecalho(sqlPesquisaCidade(), 1, 2, 1)))
        DBEdit19Exit(DBEdit19);
}

void TF_Nota_Entrada_Detalhe_Novo::btnCidadeDestinoClick(QObject* /*Sender*/)
{
    DBEdit22->setFocus();
    if (gravaEscolhaCabecalho(*MainTable, "DESTINO_FRETE", pesquisaGlobal5Cabecalho(sqlPesquisaCidade(), 1, 2, 1)))
        DBEdit22Exit(DBEdit22);
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit19Exit(QObject* /*Sender*/)
{
    // The freight field holds the city's id_cidade; the description is fetched for display.
    // Outside editing nothing is written.
    if (notaEditando())
        MainTable->fieldByName(QStringLiteral("CID_ORIG_DESC"))
            .setValue(core::buscaCampo("kavro_fin.cidade", "descricao", "id_cidade", "", valorNota(QStringLiteral("ORIGEM_FRETE"))));
}

void TF_Nota_Entrada_Detalhe_Novo::DBEdit22Exit(QObject* /*Sender*/)
{
    if (notaEditando())
        MainTable->fieldByName(QStringLiteral("CID_DEST_DESC"))
            .setValue(core::buscaCampo("kavro_fin.cidade", "descricao", "id_cidade", "", valorNota(QStringLiteral("DESTINO_FRETE"))));
}

// Gathers the state of the header, lets propoeTransportadora decide and then applies its answer.
// The decision itself touches no control, so all questions and writes stay here. It is called when
// the document model is accepted, after the tabs have been arranged.
void TF_Nota_Entrada_Detalhe_Novo::sugereTransportadora()
{
    if (!notaEditando())
        return;
    db::Query& nota = *MainTable;
    EntradaPropostaTransportadora e;
    e.modelo = textoCabecalho(valorNota(QStringLiteral("CODIGO_MODELO_DOCUMENTO")));
    e.abaTransporteVisivel = abaEstaVisivelCabecalho(PageControl2, tbsTransporte);
    // True when either the supplier or the client differs from the remembered one: with old
    // supplier 10 and current supplier 12 it is true even if the client is the same. The
    // remembered codes are only read here; updating them is left to others.
    e.contraparteMudou = numeroOuZero(valorNota(QStringLiteral("CODIGO_FORNECEDOR"))) != v_codigo_fornecedor_old ||
                         numeroOuZero(valorNota(QStringLiteral("CODIGO_CLIENTE"))) != v_codigo_cliente_old;
    e.cliente = !vazioCabecalho(valorNota(QStringLiteral("CODIGO_CLIENTE")));
    // The client takes precedence: if both codes are filled, the proposal is made for the client
    // and the supplier's code is not used.
    e.codigoContraparte = e.cliente ? valorNota(QStringLiteral("CODIGO_CLIENTE")) : valorNota(QStringLiteral("CODIGO_FORNECEDOR"));
    e.notaNova = nota.state() == db::DatasetState::Insert;
    e.transportadoraAtual = valorNota(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"));
    const PropostaTransportadora p = propoeTransportadora(e);
    using A = PropostaTransportadora::Acao;
    db::Field& transportadora = nota.fieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"));
    switch (p.acao) {
    case A::Nada:
        break;
    case A::Limpa:
        transportadora.setValue(QVariant());
        // The name is cleared here only when the exit handler will not run. Otherwise DBEdit13Exit
        // finds no carrier code and clears the name itself.
        if (!p.executaSaida)
            nota.fieldByName(QStringLiteral("RAZAO_SOCIAL")).setValue(QVariant());
        break;
    case A::Pergunta:
        // Answering no keeps the current carrier; nothing is written to the field.
        if (ui::dialogs().ask(QStringLiteral("Deseja alterar a Transportadora da aba de Transporte ?")))
            transportadora.setValue(p.transportadora);
        break;
    case A::Substitui:
        transportadora.setValue(p.transportadora);
        break;
    }
    // Writing the code does not fetch the name and plate, so the exit handler is called for them.
    // It is governed by the proposal alone, so it can also run after a no, and then it reads the
    // carrier that was kept.
    if (p.executaSaida)
        DBEdit13Exit(DBEdit13);
}

// ---- commission closings ----

void TF_Nota_Entrada_Detalhe_Novo::SbtContaCorrenteClick(QObject* /*Sender*/)
{
    // The supplier is required first because the search for closings is bound to it.
    const QVariant fornecedor = valorNota(QStringLiteral("CODIGO_FORNECEDOR"));
    if (vazioCabecalho(fornecedor)) {
        ui::dialogs().warning(QStringLiteral("Informe o Fornecedor!"));
        // A disabled control cannot take the focus, so a locked supplier field gets the warning
        // only.
        if (DBEdit1->isEnabled())
            DBEdit1->setFocus();
        return;
    }
    if (!valida_comissao)
        return;
    // The callback supplies the query's parameters: the supplier and this invoice's own sequence
    // number. It captures local variables by reference, so it must not be kept beyond this call.
    const QVariant escolhido = pesquisaGlobal5Cabecalho(sqlPesquisaFechamentoComissao(), 4, 1, 1, [&](db::Query& q) {
        ligaPesquisaFechamento(q, false, {}, fornecedor, valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
    });
    if (escolhido.isNull())
        return;
    if (!MainTable->editing())
        MainTable->edit();
    MainTable->fieldByName(QStringLiteral("ID_CONTA_CORRENTE_AGENTE")).setValue(escolhido);
    DBContaCorrenteExit(DBContaCorrente);
}

// Checks the closing against the invoice. A closing that is not found is reported first; only a
// found one is compared by supplier. For example, a closing of supplier 7 on an invoice of
// supplier 9 gives the second message. With no code, with the check switched off or outside
// editing, nothing is tested.
void TF_Nota_Entrada_Detalhe_Novo::DBContaCorrenteExit(QObject* /*Sender*/)
{
    const QVariant codigo = valorNota(QStringLiteral("ID_CONTA_CORRENTE_AGENTE"));
    if (vazioCabecalho(codigo) || !valida_comissao || !notaEditando())
        return;
    const FechamentoLido f = leFechamentoComissao(codigo, valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
    QString aviso;
    if (!f.encontrado)
        aviso = QStringLiteral("Comissão de Fechamento inválida ou não foi fechada a comissão!");
    else if (numeroOuZero(f.codigoFornecedor) != numeroOuZero(valorNota(QStringLiteral("CODIGO_FORNECEDOR"))))
        aviso = QStringLiteral("Fornecedor informado na nota diferente do representante informado no fechamento da comissão!");
    // Called in every case. An empty aviso stands for a closing that passed both tests.
    descartaFechamentoCabecalho(*MainTable, "ID_CONTA_CORRENTE_AGENTE", DBContaCorrente, aviso);
}

void TF_Nota_Entrada_Detalhe_Novo::b_comissaoentidadeClick(QObject* /*Sender*/)
{
    const QVariant fornecedor = valorNota(QStringLiteral("CODIGO_FORNECEDOR"));
    if (vazioCabecalho(fornecedor)) {
        ui::dialogs().warning(QStringLiteral("Informe o Fornecedor!"));
        if (DBEdit1->isEnabled())
            DBEdit1->setFocus();
        return;
    }
    if (!valida_comissao_compra && !valida_fechamento_frete_compra)
        return;
    // Commission wins over freight: with both switches on the type is "CG", and "FG" is used only
    // when valida_comissao_compra is off. DBE_ComissaoEntidadeExit makes the same choice, and the
    // two must stay in step, or a closing picked here would be looked up there under another type.
    const QString tipo = valida_comissao_compra ? QStringLiteral("CG") : QStringLiteral("FG");
    const QVariant escolhido = pesquisaGlobal5Cabecalho(sqlPesquisaFechamentoEntidade(), 4, 1, 1, [&](db::Query& q) {
        ligaPesquisaFechamento(q, true, tipo, fornecedor, valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
    });
    if (escolhido.isNull())
        return;
    if (!MainTable->editing())
        MainTable->edit();
    MainTable->fieldByName(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE")).setValue(escolhido);
    DBE_ComissaoEntidadeExit(DBE_ComissaoEntidade);
}

// The counterpart of DBContaCorrenteExit for the entity's closing, with the type added to the
// lookup. It also runs right after a choice in the search, so a picked closing is verified again
// against the current supplier.
void TF_Nota_Entrada_Detalhe_Novo::DBE_ComissaoEntidadeExit(QObject* /*Sender*/)
{
    const QVariant codigo = valorNota(QStringLiteral("ID_CONTA_CORRENTE_ENTIDADE"));
    if (vazioCabecalho(codigo) || !(valida_comissao_compra || valida_fechamento_frete_compra) || !notaEditando())
        return;
    // The guard above has already ensured that one of the two switches is on, so commission being
    // off means that this is a freight closing.
    const bool frete = !valida_comissao_compra;
    const FechamentoLido f = leFechamentoEntidade(codigo, frete ? QStringLiteral("FG") : QStringLiteral("CG"),
                                                  valorNota(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
    QString aviso;
    if (!f.encontrado)
        aviso = avisoFechamentoEntidadeNaoLocalizado(frete);
    else if (numeroOuZero(f.codigoFornecedor) != numeroOuZero(valorNota(QStringLiteral("CODIGO_FORNECEDOR"))))
        aviso = QStringLiteral("Fornecedor informado na nota diferente da entidade informada no fechamento da comissão!");
    descartaFechamentoCabecalho(*MainTable, "ID_CONTA_CORRENTE_ENTIDADE", DBE_ComissaoEntidade, aviso);
}

// ---- dates ----

void TF_Nota_Entrada_Detalhe_Novo::DBDateEdit1Enter(QObject* /*Sender*/)
{
    // The lock is worked out each time the field is entered, because it depends on the occurrence
    // reports loaded in Q_BO and on IMPRIME_NOTA, which may change while the editor is open.
    // Q_BO.active() is tested first so that a closed query counts as having no reports.
    travaDataCabecalho(DBDateEdit1, true,
                       dataBloqueadaPorBoletim(FsolicitarBoletimOcorrencia, Q_BO.active() && !Q_BO.isEmpty(),
                                               valorNota(QStringLiteral("IMPRIME_NOTA"))));
}

// Applies the same rule as the entry date, so a change to the conditions belongs in both handlers.
void TF_Nota_Entrada_Detalhe_Novo::dbDataEmissaoEnter(QObject* /*Sender*/)
{
    travaDataCabecalho(dbDataEmissao, false,
                       dataBloqueadaPorBoletim(FsolicitarBoletimOcorrencia, Q_BO.active() && !Q_BO.isEmpty(),
                                               valorNota(QStringLiteral("IMPRIME_NOTA"))));
}

// Enables or disables the rule control again once the date has been left. While its group is
// hidden the control is left as it is.
void TF_Nota_Entrada_Detalhe_Novo::DBDateEdit1Exit(QObject* /*Sender*/)
{
    // the financial-rule group of the occurrence reports follows the entry date
    if (GRB_RegraFinanceira->isVisibleTo(this))
        cxDB_RegraFinanceira->setEnabled(!regraFinanceiraBloqueada());
}

// Reads the company from the record at each call and keeps no copy, so the answer follows a change
// of company made in the header.
QString TF_Nota_Entrada_Detalhe_Novo::ressarcimentoAutomatico()
{
    return ressarcimentoAutomaticoEmpresa(valorNota(QStringLiteral("CODIGO_EMPRESA")));
}

} // namespace kavro::inbound
