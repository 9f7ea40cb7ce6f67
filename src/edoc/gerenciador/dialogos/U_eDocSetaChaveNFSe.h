#pragma once
// TF_eDocSetaChaveNFSe ("Informe Chave NFSe"): the key of an NFS-e that the municipality did not
// return, typed by the user and written into the fiscal-document service's NFS-e table
// (ChaveNFSeManual.h). The caller fills the NFS-e number, shows the dialog modally and frees it.
#include "framework/filter/C_Filter.h"

class QLabel;
class QLineEdit;

namespace kavro::edoc {

class TF_eDocSetaChaveNFSe : public framework::TFilter {
    Q_OBJECT

public:
    explicit TF_eDocSetaChaveNFSe(QWidget* parent = nullptr);

    QLabel* lblTitulo = nullptr;
    QLabel* lblExplicacao = nullptr;
    QLineEdit* edChave = nullptr;
    QLineEdit* edNFSe = nullptr;

    void B_OKClick(QObject* Sender) override;
};

} // namespace kavro::edoc
