#pragma once
// TF_NotaEntradaDetalheItemAdicao_Novo ("Adição"): one addition of the item's import declaration,
// on the item editor's Q_Adicao (DS_Adicao); its own save writes the row once the item is stored.
// Owned by the item editor.
#include "framework/forms/C_DetailGrid5.h"

#include <QVariant>
#include <functional>

class QToolButton;

namespace kavro::db {
class DataSource;
}

namespace kavro::framework {
class TDBEdit;
class TDBText;
} // namespace kavro::framework

namespace kavro::inbound {

class TF_NotaEntradaDetalheItemAdicao_Novo : public framework::TF_DetailGrid5 {
    Q_OBJECT

public:
    explicit TF_NotaEntradaDetalheItemAdicao_Novo(QWidget* parent = nullptr);

    // The controls bound to the editor's data source of Q_Adicao.
    void setDataSource(db::DataSource* fonte);

    framework::TDBEdit* DBEdit1 = nullptr;              // NUMERO_ADICAO, at most 3 characters
    framework::TDBEdit* DBEdtCodFabricante = nullptr;   // CODIGO_FORNECEDOR
    QToolButton* B_CodFabricante = nullptr;
    framework::TDBText* DBTxtEsportador = nullptr;      // RAZAO_SOCIAL_FABRICANTE
    framework::TDBEdit* DBEdit3 = nullptr;              // DESCONTO

    void B_CodFabricanteClick(QObject* Sender);
    void DBEdtCodFabricanteExit(QObject* Sender);

    // The active-supplier search; answers the chosen code or Null. Unset: TF_PesquisaGlobal2.
    std::function<QVariant(const QString& sql)> pesquisaFabricante;
};

} // namespace kavro::inbound
