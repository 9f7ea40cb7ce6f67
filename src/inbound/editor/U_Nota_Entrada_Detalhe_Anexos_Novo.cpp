#include "inbound/editor/U_Nota_Entrada_Detalhe_Anexos_Novo.h"

#include "framework/PesquisaCampo.h"
#include "framework/dbcontrols/DBEdit.h"
#include "framework/dbcontrols/DBMemo.h"
#include "platform/core/Settings.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QToolButton>

namespace kavro::inbound {

namespace {
constexpr int kDescricaoMaximaAnexo = 250;
constexpr qint64 kLimitePadraoAnexoMb = 50;
} // namespace

qint64 tamanhoMaximoAnexoMb()
{
    bool ok = false;
    const qint64 mb = setting(QStringLiteral("anexos/tamanho_maximo_mb"), kLimitePadraoAnexoMb).toLongLong(&ok);
    return ok && mb > 0 ? mb : kLimitePadraoAnexoMb;
}

QString msgAnexoGrandeDemais(const QString& arquivo, qint64 limiteMb)
{
    return QStringLiteral("O arquivo %1 é maior que o limite de %2 MB para anexos e não foi anexado.").arg(arquivo).arg(limiteMb);
}

TF_Nota_Entrada_Detalhe_Anexos_Novo::TF_Nota_Entrada_Detalhe_Anexos_Novo(QWidget* parent)
    : DialogoEdicaoSimples(QLatin1String(nomeFormulario), QStringLiteral("Detalhes Anexos"),
                           {{QStringLiteral("edtArquivo"), QStringLiteral("NOME_ARQUIVO"), QStringLiteral("Arquivo"),
                             framework::CampoSimples::Tipo::Texto}},
                           parent)
{
    edtArquivo = findChild<framework::TDBEdit*>(QStringLiteral("edtArquivo"));
    edtArquivo->setReadOnly(true);
    QFont negrito = edtArquivo->font();
    negrito.setBold(true);
    edtArquivo->setFont(negrito);
    QPalette cores = edtArquivo->palette();
    cores.setColor(QPalette::Text, QColor(0x00, 0x00, 0x80));
    cores.setColor(QPalette::Base, QApplication::palette().color(QPalette::Window));
    edtArquivo->setPalette(cores);
    if (auto* rotulo = layoutCampos()->labelForField(edtArquivo))
        rotulo->setObjectName(QStringLiteral("lblArquivo"));
    B_Anexo = botaoAoLado(0, QStringLiteral("B_Anexo"));
    B_Anexo->setAutoRaise(true);

    edtDescricao = new framework::TDBMemo(clientArea());
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->setDataSource(&fonte());
    edtDescricao->setDataField(QStringLiteral("DESCRICAO"));
    layoutCampos()->addRow(QStringLiteral("Descrição"), edtDescricao);
    if (auto* rotulo = layoutCampos()->labelForField(edtDescricao))
        rotulo->setObjectName(QStringLiteral("Label1"));
    ui::connectGuarded(edtDescricao, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = edtDescricao->toPlainText();
        if (t.size() <= kDescricaoMaximaAnexo)
            return;
        edtDescricao->setPlainText(t.left(kDescricaoMaximaAnexo));
        edtDescricao->moveCursor(QTextCursor::End);
    });

    ui::connectGuarded(B_Anexo, &QToolButton::clicked, this, [this] { B_AnexoClick(B_Anexo); });
    new framework::TeclaPesquisa(edtArquivo, B_Anexo);
}

TF_Nota_Entrada_Detalhe_Anexos_Novo::~TF_Nota_Entrada_Detalhe_Anexos_Novo() = default;

void TF_Nota_Entrada_Detalhe_Anexos_Novo::FormShow(QObject* Sender)
{
    arquivoAnexado.clear();
    edtArquivo->setFocus();
    TF_DetailGrid5::FormShow(Sender);
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::B_NovoClick(QObject* Sender)
{
    edtArquivo->setFocus();
    TF_DetailGrid5::B_NovoClick(Sender);
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::B_AnexoClick(QObject*)
{
    ui::FileChooserRequest r;
    r.filter = QStringLiteral("*.*|*.*");
    const QString arquivo = ui::dialogs().openFile(r);
    if (arquivo.isEmpty() || !MainTable)
        return;
    const QFileInfo info(arquivo);
    const qint64 limite = tamanhoMaximoAnexoMb();
    // the file is read whole into one parameter at the save
    if (info.size() > limite * 1024 * 1024) {
        ui::dialogs().warning(msgAnexoGrandeDemais(arquivo, limite));
        return;
    }
    arquivoAnexado = info.absoluteFilePath();
    if (!MainTable->editing())
        MainTable->edit();
    MainTable->fieldByName(QStringLiteral("NOME_ARQUIVO")).setValue(info.fileName());
    edtDescricao->setFocus();
}

std::unique_ptr<INota_Entrada_Detalhe_Anexos_Novo> criaNota_Entrada_Detalhe_Anexos_Novo(QWidget* parent)
{
    return std::make_unique<TF_Nota_Entrada_Detalhe_Anexos_Novo>(parent);
}

} // namespace kavro::inbound
