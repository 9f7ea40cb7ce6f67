/*
 * Builds the file and description controls of an attachment dialog and handles the choice of a
 * file. montaControlesAnexo dresses an edit and a button the caller already made, adds a memo
 * bound to the caller's data source, and returns the pointers that escolheArquivoAnexo takes
 * later. That second step checks the chosen file against the configured limit before it changes
 * anything, then splits the result between the caller's string and the current row. No file
 * content is read here, just the size.
 */
#include "framework/forms/DialogoAnexo.h"

#include "framework/search/PesquisaCampo.h"
#include "framework/widgets/dbcontrols/DBEdit.h"
#include "framework/widgets/dbcontrols/DBMemo.h"
#include "platform/core/Settings.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QToolButton>

namespace kavro::framework {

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

ControlesAnexo montaControlesAnexo(QWidget* area, QFormLayout* campos, db::DataSource& fonte, TDBEdit* edtArquivo, QToolButton* botao)
{
    ControlesAnexo c;
    c.edtArquivo = edtArquivo;
    edtArquivo->setReadOnly(true);
    QFont negrito = edtArquivo->font();
    negrito.setBold(true);
    edtArquivo->setFont(negrito);
    QPalette cores = edtArquivo->palette();
    cores.setColor(QPalette::Text, QColor(0x00, 0x00, 0x80));
    cores.setColor(QPalette::Base, QApplication::palette().color(QPalette::Window));
    edtArquivo->setPalette(cores);
    if (auto* rotulo = campos->labelForField(edtArquivo))
        rotulo->setObjectName(QStringLiteral("lblArquivo"));
    c.B_Anexo = botao;
    botao->setAutoRaise(true);

    c.edtDescricao = new TDBMemo(area);
    c.edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    c.edtDescricao->setDataSource(&fonte);
    c.edtDescricao->setDataField(QStringLiteral("DESCRICAO"));
    campos->addRow(QStringLiteral("Descrição"), c.edtDescricao);
    if (auto* rotulo = campos->labelForField(c.edtDescricao))
        rotulo->setObjectName(QStringLiteral("Label1"));
    TDBMemo* memo = c.edtDescricao;
    // Typing and pasting both arrive here, so a paste of 260 characters is cut to its first 250.
    // setPlainText fires textChanged again, but a nested pass finds 250 and returns. It also puts
    // the cursor at the start, hence the move to the end.
    ui::connectGuarded(memo, &QPlainTextEdit::textChanged, memo, [memo] {
        const QString t = memo->toPlainText();
        if (t.size() <= kDescricaoMaximaAnexo)
            return;
        memo->setPlainText(t.left(kDescricaoMaximaAnexo));
        memo->moveCursor(QTextCursor::End);
    });
    new TeclaPesquisa(edtArquivo, botao);
    return c;
}

void escolheArquivoAnexo(db::Query* tabela, QString& arquivoAnexado, const ControlesAnexo& controles)
{
    ui::FileChooserRequest r;
    r.filter = QStringLiteral("*.*|*.*");
    const QString arquivo = ui::dialogs().openFile(r);
    if (arquivo.isEmpty() || !tabela)
        return;
    const QFileInfo info(arquivo);
    const qint64 limite = tamanhoMaximoAnexoMb();
    // the file is read whole into one parameter at the save
    if (info.size() > limite * 1024 * 1024) {
        ui::dialogs().warning(msgAnexoGrandeDemais(arquivo, limite));
        return;
    }
    arquivoAnexado = info.absoluteFilePath();
    // A row already being edited is not put into edit again, so the name joins the changes under
    // way.
    if (!tabela->editing())
        tabela->edit();
    tabela->fieldByName(QStringLiteral("NOME_ARQUIVO")).setValue(info.fileName());
    if (controles.edtDescricao)
        controles.edtDescricao->setFocus();
}

} // namespace kavro::framework
