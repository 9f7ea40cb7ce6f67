/*
 * Holds what the inbound sub-dialog interfaces share: one global pointer per dialog, the single
 * editor context, and the lookup of controls by name. The pointers start null, so code that uses
 * one must first test that a dialog has been put there. Callers reach widgets through their Qt
 * object names rather than through typed members.
 */
#include "inbound/SubDialogs.h"

#include <QDialog>

namespace kavro::inbound {

INota_Entrada_Frete_Novo* F_Nota_Entrada_Frete_Novo = nullptr;
INota_Entrada_Detalhe_Ordem_Novo* F_Nota_Entrada_Detalhe_Ordem_Novo = nullptr;
INota_Entrada_Detalhe_Item_Novo* F_Nota_Entrada_Detalhe_Item_Novo = nullptr;
INota_Entrada_Detalhe_Outra_Tributacao_Novo* F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo = nullptr;
IConsulta_Divergencia_Detalhe_Novo* F_Consulta_Divergencia_Detalhe_Novo = nullptr;
INota_Entrada_Detalhe_Custo_Novo* F_Nota_Entrada_Detalhe_Custo_Novo = nullptr;
INota_Entrada_Detalhe_Historico_Equipamento_Novo* F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo = nullptr;
INota_Entrada_Detalhe_Tributacao_Novo* F_Nota_Entrada_Detalhe_Tributacao_Novo = nullptr;
INota_Entrada_Detalhe_Anexos_Novo* F_Nota_Entrada_Detalhe_Anexos_Novo = nullptr;

ContextoEditorNota& contextoEditorNota()
{
    // The context is built on the first call and lives until the program ends. Each caller gets
    // the same object, so a value left in it by one use is still there for the next.
    static ContextoEditorNota c;
    return c;
}

IDialogoEdicao::~IDialogoEdicao() = default;
IConsulta_Divergencia_Detalhe_Novo::~IConsulta_Divergencia_Detalhe_Novo() = default;
IConsulta_Divergencia_Baixar::~IConsulta_Divergencia_Baixar() = default;
INota_Entrada_Detalhe_OC_Novo::~INota_Entrada_Detalhe_OC_Novo() = default;
INota_Entrada_Detalhe_Titulo_Adiantamento::~INota_Entrada_Detalhe_Titulo_Adiantamento() = default;
INota_Entrada_Detalhe_Titulos_Compensacao::~INota_Entrada_Detalhe_Titulos_Compensacao() = default;

// Searches the form's children at every depth for an exact objectName. The result is null when no
// widget carries the name, so callers must test it.
QWidget* IDialogoEdicao::controle(const QString& nome) { return form().findChild<QWidget*>(nome); }

const QStringList& INota_Entrada_Detalhe_Item_Novo::controles()
{
    // The list is built once, and the returned reference stays valid for the rest of the run. A
    // spelling that differs from the widget's objectName, even in case, finds nothing through
    // controle().
    static const QStringList nomes = {
        "b_fornecedor", "b_almoxarifado", "DBEdit11", "DBEdit1", "DBEdit13", "Edit1", "DBEdit29", "SpeedButton8",
        "DBEdit16", "DBEdit37", "DBEdit66", "edtNotaRemessa", "DBIntermediador", "lbIntermediador", "b_Intermediador",
        "DBTxtIntermediador", "cxDBRadioGroup2", "rgTipoIntermediador", "DBText14", "DBText15", "DBEdit4", "DBEdit44",
        "DBEdit5", "DBEdit48", "DBEdit53", "DBEdit54", "DBEdit56", "DBEdit57", "PageControl1", "TS_Importacao",
        "PageControl2", "TabSheet3", "TabSheet11", "PageControl4", "TSICMSST", "DbEdtBaseCalculoAproveitamentoICMSST",
        "DbEdtAliquotaAproveitamentoICMSST", "DbEdtValorAproveitamentoICMSST", "DBLCBFormatoICMSST", "DBEdit62",
        "cxDBDateEdit1", "DBEdtExportador", "DBEdit67", "cxDBDateEdit2", "DBEdit26", "DBEdit36", "DBEdit64", "DBEdit12",
        "DBEdit17"};
    return nomes;
}

} // namespace kavro::inbound
