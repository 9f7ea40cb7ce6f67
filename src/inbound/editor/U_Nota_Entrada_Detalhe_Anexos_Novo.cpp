/*
 * Edits one attachment row and holds the path of the chosen file. The simple-dialog base builds
 * the file name field, and the shared attachment helper completes the controls around it. A click
 * on the file button passes the row, the path and those controls to the same helpers, so the rules
 * of the choice are not repeated here.
 */
#include "inbound/editor/U_Nota_Entrada_Detalhe_Anexos_Novo.h"

#include "framework/forms/DialogoAnexo.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/ui/EventGuard.h"

#include <QToolButton>

namespace kavro::inbound {

TF_Nota_Entrada_Detalhe_Anexos_Novo::TF_Nota_Entrada_Detalhe_Anexos_Novo(QWidget* parent)
    : DialogoEdicaoSimples(QLatin1String(nomeFormulario), QStringLiteral("Detalhes Anexos"),
                           {{QStringLiteral("edtArquivo"), QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo"),
                             framework::CampoSimples::Tipo::Texto}},
                           parent)
{
    // The helper receives the edit the base has already created, found by its object name, and a
    // new button beside field 0. The name must therefore match the one in the field list above.
    controles_ = framework::montaControlesAnexo(clientArea(), layoutCampos(), fonte(),
                                                findChild<framework::TDBEdit*>(QStringLiteral("edtArquivo")),
                                                botaoAoLado(0, QStringLiteral("B_Anexo")));
    edtArquivo = controles_.edtArquivo;
    B_Anexo = controles_.B_Anexo;
    edtDescricao = controles_.edtDescricao;
    ui::connectGuarded(B_Anexo, &QToolButton::clicked, this, [this] { B_AnexoClick(B_Anexo); });
}

TF_Nota_Entrada_Detalhe_Anexos_Novo::~TF_Nota_Entrada_Detalhe_Anexos_Novo() = default;

void TF_Nota_Entrada_Detalhe_Anexos_Novo::FormShow(QObject* Sender)
{
    // The path outlives a showing of the dialog, so without this the file chosen for one row would
    // still be there when the next row is shown.
    arquivoAnexado.clear();
    edtArquivo->setFocus();
    TF_DetailGrid5::FormShow(Sender);
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::B_NovoClick(QObject* Sender)
{
    edtArquivo->setFocus();
    TF_DetailGrid5::B_NovoClick(Sender);
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::B_AnexoClick(QObject*) { framework::escolheArquivoAnexo(MainTable, arquivoAnexado, controles_); }

std::unique_ptr<INota_Entrada_Detalhe_Anexos_Novo> criaNota_Entrada_Detalhe_Anexos_Novo(QWidget* parent)
{
    return std::make_unique<TF_Nota_Entrada_Detalhe_Anexos_Novo>(parent);
}

} // namespace kavro::inbound
