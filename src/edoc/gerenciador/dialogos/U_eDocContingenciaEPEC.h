#pragma once
// TF_eDocContingenciaEPEC ("Documentos em Contingência EPEC não Autorizados"): the NF-e of the
// opening manager's company issued in EPEC contingency and not authorised yet. The user selects
// notes, optionally regenerates their NF-e rows from the source invoices ("&Resolver"), and hands
// them to the manager's resolve ("&Transmitir"); the counters follow the manager as it steps
// through the list, and the manager's log is copied into the progress box afterwards.
//
// Only the selected notes reach the manager: the list is filtered to them for the resolve, so with
// none selected nothing is resolved.
#include "edoc/gerenciador/dialogos/IGerenciadorEPEC.h"
#include "framework/forms/C_DetailGrid5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSQL.h"

#include <QColor>

class QGroupBox;
class QLabel;
class QPushButton;
class QSortFilterProxyModel;
class QTextEdit;

namespace kavro::framework {
class TDBGrid;
}

namespace kavro::edoc {

class TF_eDocContingenciaEPEC : public framework::TF_DetailGrid5 {
    Q_OBJECT

public:
    // The list of the manager that opens it (its owner).
    explicit TF_eDocContingenciaEPEC(IGerenciadorEPEC& gerenciador, QWidget* parent = nullptr);
    ~TF_eDocContingenciaEPEC() override;

    // The list; cached updates through an update object without statements, so that the selection
    // never reaches the database.
    db::Query Q_Nota{QStringLiteral("Data_Base"), this};
    db::UpdateSQL UpdNota{this};
    db::DataSource DS_Nota{&Q_Nota, this};

    QToolButton* b_Resolver = nullptr;    // "&Resolver"
    QToolButton* b_localiza = nullptr;    // "&Localiza"
    QToolButton* SpeedButton2 = nullptr;  // "&Sair"
    QLabel* lblTransmQTD = nullptr;
    QLabel* lblAutorizadosQTD = nullptr;
    QLabel* lblErrosQTD = nullptr;
    framework::TDBGrid* cxGridNFe = nullptr;
    db::DatasetModel* cxGridNFeDados = nullptr;
    // The grid's table view: the rows in the order and under the filter the user chose.
    QSortFilterProxyModel* cxGridNFeTB = nullptr;
    QGroupBox* GroupProgresso = nullptr;
    QTextEdit* RichProgresso = nullptr;
    QPushButton* b_SelecionarTodos = nullptr;
    QPushButton* b_DesmarcarTodos = nullptr;
    QPushButton* b_InverterSelecao = nullptr;

    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void B_GravaClick(QObject* Sender) override;
    void b_ResolverClick(QObject* Sender);
    void b_localizaClick(QObject* Sender);
    void SpeedButton2Click(QObject* Sender);

    // Sets `sel` of every row the grid view holds: 0 clears, 1 selects, 2 inverts.
    void marcarNotas(int modo);
    // One run over the selected notes; regerar regenerates their NF-e rows first.
    void processarNotas(bool regerar);
    // Appends a line in a colour, bold unless black.
    void adicionarProgresso(const QString& texto, const QColor& cor);
    void copiarProgressoGerenciador();

    bool enviandoSefaz() const { return vEnviandoSefaz; }
    int quantidadeEnviada() const { return qtdEnvio; }

private:
    void habilitarTela(bool habilitar);
    void reabreNotas();
    void mostraEnviados();
    void focaProgresso();

    IGerenciadorEPEC& gerenciador_;
    bool vEnviandoSefaz = false;
    int qtdEnvio = 0;
};

} // namespace kavro::edoc
