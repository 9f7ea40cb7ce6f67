/*
 * Builds the shared controls of the voiding dialogs and turns refusals and failures into messages.
 * The button asks for confirmation before it runs the caller's action. The two checks return
 * normally only when the range may go on; otherwise they show the reason and throw Abort, so code
 * after them can rely on an accepted range. Of the two error helpers, one shows the text itself
 * and the other leaves that to whoever catches it.
 */
#include "edoc/gerenciador/dialogos/TelaInutilizacao.h"

#include "framework/forms/C_DetailGrid5.h"
#include "framework/widgets/DBGrid.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "platform/core/ErrorHandler.h"
#include "platform/core/Exceptions.h"
#include "platform/db/DatasetModel.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QToolButton>

namespace kavro::edoc {

framework::TDBEdit* campoInutilizacao(QWidget* pai, QGridLayout* grade, db::DataSource* fonte, const char* nome,
                                      const QString& rotulo, const char* campo, int linha, int coluna)
{
    grade->addWidget(new QLabel(rotulo, pai), linha, coluna);
    // The form widget is the parent and so owns the label and the edit; the returned pointer is
    // only for further setup.
    auto* e = new framework::TDBEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setDataSource(fonte);
    e->setDataField(QLatin1String(campo));
    grade->addWidget(e, linha, coluna + 1);
    return e;
}

void montaListaInutilizacoes(framework::TDBGrid* grade, db::DatasetModel* dados, bool comOperacao)
{
    std::vector<db::DatasetColumn> colunas{{"SERIE", "Série"},
                                           {"NUMERO_INICIAL", "Faixa Inicial"},
                                           {"NUMERO_FINAL", "Faixa Final"},
                                           {"MOTIVO", "Motivo"},
                                           {"DATA_CRIACAO", "Data"},
                                           {"NUMERO_PROTOCOLO", "Protocolo"},
                                           {"USUARIO_CRIACAO", "Usuário"}};
    // Added before setColumns, which takes the whole vector by move; the local list is not used
    // after it.
    if (comOperacao)
        colunas.emplace_back(QStringLiteral("OPERACAO"), QStringLiteral("Operação"));
    dados->setColumns(std::move(colunas));
    dados->setReadOnly(true);
    grade->setModel(dados);
    grade->verticalHeader()->hide();
}

QToolButton* botaoInutilizar(framework::TF_DetailGrid5& form, std::function<void()> inutiliza)
{
    form.B_Novo->hide();
    form.B_Grava->hide();
    form.NO_Delete = true;
    QToolButton* b = form.addToolButton(QStringLiteral("b_Inutilizar"), QStringLiteral("&Inutilizar"),
                                        QStringLiteral("Inutiliza faixa de numeração"));
    // The action is moved into the handler because it must outlive this call; it runs at each
    // confirmed click.
    ui::connectGuarded(b, &QToolButton::clicked, &form, [inutiliza = std::move(inutiliza)] {
        if (ui::dialogs().ask(QStringLiteral("Deseja realmente Inutilizar essa faixa de numeração?")))
            inutiliza();
    });
    return b;
}

void verificaFaixaOuAborta(const FaixaInutilizacao& faixa)
{
    const auto recusa = verificaFaixaInutilizacao(faixa);
    // No refusal means the range passed. Otherwise `aviso` only picks the kind of box: a warning
    // stops the voiding just as an error does.
    if (!recusa)
        return;
    if (recusa->aviso)
        ui::dialogs().warning(recusa->texto);
    else
        ui::dialogs().error(recusa->texto);
    throw Abort();
}

bool inutilizacaoPeloServicoOuAborta(DocumentoInutilizacao documento, const ParametrosServicoInutilizacao& parametros,
                                     double codigo_empresa)
{
    const EscolhaRotaInutilizacao escolha = escolheRotaInutilizacao(documento, parametros.encontrados, parametros.mensageiro, codigo_empresa);
    if (!escolha.recusa.isEmpty()) {
        ui::dialogs().error(escolha.recusa);
        throw Abort();
    }
    // False here is a valid answer, not a refusal: the range is accepted but does not go through
    // the service.
    return escolha.peloServico;
}

void falhaEnvioInutilizacao(const std::exception& e)
{
    ui::dialogs().error(QStringLiteral("Problemas ao inutilizar faixa de numeração!\r") + exceptionMessage(e));
    throw Abort();
}

void relancaErroInutilizacao(const std::exception& e)
{
    // Shows no box; the prefixed text travels in the new Error. falhaEnvioInutilizacao shows its
    // text at once and then aborts.
    throw Error(QStringLiteral("Problemas ao Inutilizar numeração!\r") + exceptionMessage(e));
}

} // namespace kavro::edoc
