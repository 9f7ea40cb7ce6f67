#pragma once
// TF_Nota_Entrada_Detalhe_Item_RegrasImposto ("Regras de Impostos de Entrada"): the three entry tax
// rules an item received, side by side, each a read-only grid of one record (a row a column of the
// rule). The item editor keeps one for its life; the import forms make their own through the
// factory of IRegrasImpostoItem.h.
#include "platform/db/Query.h"
#include "xmlimport/IRegrasImpostoItem.h"

#include <QDialog>
#include <vector>

class QGroupBox;
class QTableWidget;
class QToolButton;

namespace kavro::inbound {

// One row of a rule grid: its caption, the query's column and how the value is shown.
struct LinhaGradeRegra {
    enum class Formato { Texto, Valor, Data };
    const char* titulo;
    const char* campo;
    Formato formato = Formato::Texto;
};

class TF_Nota_Entrada_Detalhe_Item_RegrasImposto : public QDialog, public INota_Entrada_Detalhe_Item_RegrasImposto {
    Q_OBJECT

public:
    explicit TF_Nota_Entrada_Detalhe_Item_RegrasImposto(QWidget* parent = nullptr);
    ~TF_Nota_Entrada_Detalhe_Item_RegrasImposto() override;

    double vID_ParametroICMS = 0;
    double vID_ParametroIPI = 0;
    double vID_ParametroPISCOFINS = 0;

    db::Query Q_ICMS{QStringLiteral("Data_Base"), this};
    db::Query Q_IPI{QStringLiteral("Data_Base"), this};
    db::Query Q_PISCOFINS{QStringLiteral("Data_Base"), this};

    QToolButton* B_Sair = nullptr;
    QGroupBox* GroupBoxICMS = nullptr;
    QGroupBox* GroupBoxIPI = nullptr;
    QGroupBox* GroupBoxPISCOFINS = nullptr;
    QTableWidget* GridICMS = nullptr;
    QTableWidget* GridIPI = nullptr;
    QTableWidget* GridPISCOFINS = nullptr;

    void ChamaTela(double ID_ParametroICMS, double ID_ParametroIPI, double ID_ParametroPISCOFINS) override;
    // The three queries reopened with the ids and the grids filled (an id of 0: an empty column).
    void FormShow();
    void FormResize();
    // The value a grid shows in its row of that caption.
    static QString valorGrade(const QTableWidget& grade, const QString& titulo);

    static const std::vector<LinhaGradeRegra>& linhasIcms();
    static const std::vector<LinhaGradeRegra>& linhasIpi();
    static const std::vector<LinhaGradeRegra>& linhasPisCofins();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace kavro::inbound
