/*
 * Builds and shows the dialog that tells the user which tax rules were not found for an invoice
 * item. The constructor lays out every group once, with labels bound through dsNota_ and dsItem_
 * to the two queries; preparaTela then hides the groups that do not apply and fills the read-only
 * boxes. ChamaTela runs preparaTela before the modal call. The resize and show handlers hold the
 * dialog at one size and centre it on its screen.
 */
#include "inbound/editoritem/U_MsgRegraNaoLocalizada.h"

#include "framework/widgets/dbcontrols/DBText.h"
#include "inbound/nota/CamposLinha.h"
#include "inbound/tributos/RegrasImpostoAutomaticoItem.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/EventGuard.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace kavro::inbound {
namespace {

// A caption and what follows it on one row of a group.
class LinhasGrupo {
public:
    // Creating the layout with the group as its parent also installs it there, so each group may
    // be wrapped by one LinhasGrupo only.
    explicit LinhasGrupo(QGroupBox* g) : grupo_(g), grade_(new QGridLayout(g)) {}
    // Leaves linha_ alone: texto and caixa place their value on the same row and then advance it.
    // In the ICMS group this puts UF Origem on row 0, Natureza on row 2 and NCM on row 4.
    void rotulo(const char* titulo) { grade_->addWidget(new QLabel(QString::fromUtf8(titulo), grupo_), linha_, 0); }
    framework::TDBText* texto(const char* titulo, db::DataSource* ds, const char* campo, const char* campo2 = nullptr)
    {
        rotulo(titulo);
        auto* t = new framework::TDBText(grupo_);
        t->setDataSource(ds);
        t->setDataField(QString::fromLatin1(campo));
        grade_->addWidget(t, linha_, 1);
        // The second field, usually the name that goes with a code, takes column 2 of the same
        // row.
        if (campo2) {
            auto* t2 = new framework::TDBText(grupo_);
            t2->setDataSource(ds);
            t2->setDataField(QString::fromLatin1(campo2));
            grade_->addWidget(t2, linha_, 2);
        }
        ++linha_;
        return t;
    }
    QLineEdit* caixa(const char* titulo, const char* nome)
    {
        rotulo(titulo);
        auto* e = new QLineEdit(grupo_);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        // Spans columns 1 and 2, the width a pair of labels takes in texto; the row advances after
        // it has been used.
        grade_->addWidget(e, linha_++, 1, 1, 2);
        return e;
    }

private:
    QGroupBox* grupo_;
    QGridLayout* grade_;
    int linha_ = 0;
};

} // namespace

TF_MsgRegraNaoLocalizada::TF_MsgRegraNaoLocalizada(db::Query* nota, db::Query* item, QWidget* parent)
    : QDialog(parent), nota_(nota), dsNota_(nota, this), dsItem_(item, this)
{
    setObjectName(QStringLiteral("TF_MsgRegraNaoLocalizada"));
    setWindowTitle(QStringLiteral("ATENÇÃO"));
    // Replaces the whole set of window flags, so only the title, system menu and close button
    // remain, with no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QFrame(this);
    topo->setObjectName(QStringLiteral("pnlTopo"));
    auto* lt = new QVBoxLayout(topo);
    auto* aviso = new QLabel(QStringLiteral("Não foram localizadas todas as Regras de Impostos necessárias para realizar a entrada desse produto."), topo);
    aviso->setWordWrap(true);
    lt->addWidget(aviso);
    raiz->addWidget(topo);

    // Groups stack in the order of these calls. Titles are decoded as UTF-8 because they carry
    // accents; object names are plain ASCII.
    const auto grupo = [&](const char* nome, const char* titulo) {
        auto* g = new QGroupBox(QString::fromUtf8(titulo), this);
        g->setObjectName(QString::fromLatin1(nome));
        raiz->addWidget(g);
        return g;
    };
    // This group is not kept in a member because it stays visible whichever rules are missing.
    LinhasGrupo itemNota(grupo("GroupBoxItem", " Ítem da Nota Entrada "));
    itemNota.texto("Material", &dsItem_, "CODIGO_MATERIAL", "NOME_MATERIAL");
    itemNota.texto("Categoria", &dsNota_, "SEQUENCIAL_CATEGORIA_ENTRADA", "NOME_CATEGORIA");
    itemNota.texto("Data Entrada", &dsNota_, "DATA_ENTRADA");

    GroupBoxICMS = grupo("GroupBoxICMS", " Regra de ICMS não localizada ");
    LinhasGrupo icms(GroupBoxICMS);
    icms.texto("UF Origem", &dsNota_, "UF_CLIENTE_FORNECEDOR");
    icms.texto("UF Destino", &dsNota_, "UF_EMPRESA");
    edtNaturezaICMS = icms.caixa("Natureza", "edtNaturezaICMS");
    edtEnquadramentoICMS = icms.caixa("Enquadramento", "edtEnquadramentoICMS");
    icms.texto("NCM", &dsItem_, "CODIGO_NCM");

    GroupBoxIPI = grupo("GroupBoxIPI", " Regra de IPI não localizada ");
    LinhasGrupo ipi(GroupBoxIPI);
    ipi.texto("Fornecedor", &dsNota_, "CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR");
    ipi.texto("NCM", &dsItem_, "CODIGO_NCM");

    GroupBoxPISCOFINS = grupo("GroupBoxPISCOFINS", " Regra de PIS/COFINS não localizada ");
    LinhasGrupo pis(GroupBoxPISCOFINS);
    pis.texto("Fornecedor", &dsNota_, "CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR");
    pis.texto("NCM", &dsItem_, "CODIGO_NCM");
    edtEnquadramentoPISCOFINS = pis.caixa("Enquadramento", "edtEnquadramentoPISCOFINS");

    // Takes up the height left by hidden groups, so the OK button stays at the bottom of the
    // fixed-size window.
    raiz->addStretch(1);
    B_OK = new QPushButton(QStringLiteral("OK"), this);
    B_OK->setObjectName(QStringLiteral("B_OK"));
    raiz->addWidget(B_OK, 0, Qt::AlignHCenter);
    ui::connectGuarded(B_OK, &QPushButton::clicked, this, [this] { accept(); });
    setFixedSize(618, 498);
}

TF_MsgRegraNaoLocalizada::~TF_MsgRegraNaoLocalizada() = default;

void TF_MsgRegraNaoLocalizada::preparaTela(bool FaltaICMS, bool FaltaIPI, bool FaltaPISCOFINS)
{
    GroupBoxICMS->setVisible(FaltaICMS);
    GroupBoxIPI->setVisible(FaltaIPI);
    GroupBoxPISCOFINS->setVisible(FaltaPISCOFINS);
    // Without an invoice query both codes fall back to 0, and the boxes get the text for 0. Unlike
    // the bound labels, these boxes are filled only here, so a change of invoice row needs another
    // call.
    const int natureza = nota_ ? int(campos::numero(*nota_, "NATUREZA_ESTABELECIMENTO")) : 0;
    const int enquadramento = nota_ ? int(campos::numero(*nota_, "ENQUADRAMENTO")) : 0;
    // each group shows the criteria its rule was looked up with
    edtNaturezaICMS->setText(textoNaturezaEstabelecimento(natureza));
    edtEnquadramentoICMS->setText(textoEnquadramentoEstabelecimento(enquadramento));
    // The same establishment code serves the ICMS and the PIS/COFINS groups.
    edtEnquadramentoPISCOFINS->setText(textoEnquadramentoEstabelecimento(enquadramento));
}

void TF_MsgRegraNaoLocalizada::ChamaTela(bool FaltaICMS, bool FaltaIPI, bool FaltaPISCOFINS)
{
    // Must precede exec, which returns only once the dialog has closed.
    preparaTela(FaltaICMS, FaltaIPI, FaltaPISCOFINS);
    ui::dialogs().exec(*this);
}

void TF_MsgRegraNaoLocalizada::resizeEvent(QResizeEvent* event)
{
    // the size is fixed: every change is refused
    QDialog::resizeEvent(event);
    // The test ends the recursion: resize() triggers another resizeEvent, which finds the right
    // size and stops.
    if (size() != QSize(618, 498))
        resize(618, 498);
}

void TF_MsgRegraNaoLocalizada::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The available geometry leaves out taskbars and docks. On a free area of 1920 x 1040 at the
    // origin the centre is (959, 519); less the dialog's own centre (308, 248), the window goes to
    // (651, 271).
    if (QScreen* tela = screen())
        move(tela->availableGeometry().center() - rect().center());
}

} // namespace kavro::inbound
