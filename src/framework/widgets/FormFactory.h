#pragma once
// The factory of a neighbour subsystem's form: the caller knows only the form's small interface and
// asks the factory for one; the plug-in's composition root tells each factory which implementation it
// makes (a stand-in until the owning subsystem builds the real form), and tests install fakes.
//
//   framework::FormFactory<INota_Entrada_Frete_Novo>::set([](QWidget* parent) { return std::make_unique<...>(parent); });
//   auto frete = framework::FormFactory<INota_Entrada_Frete_Novo>::create();
#include "platform/core/Exceptions.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace kavro::framework {

template <class Interface>
class FormFactory {
public:
    using Maker = std::function<std::unique_ptr<Interface>(QWidget* parent)>;

    static void set(Maker maker) { slot() = std::move(maker); }
    static const Maker& get() { return slot(); }
    static bool isSet() { return bool(slot()); }
    // A form from the implementation in force; kavro::Error when none was set.
    static std::unique_ptr<Interface> create(QWidget* parent = nullptr)
    {
        if (!slot())
            throw Error(QStringLiteral("O formulário %1 não está disponível nesta instalação.").arg(QLatin1String(Interface::nomeFormulario)));
        return slot()(parent);
    }

private:
    static Maker& slot()
    {
        static Maker maker;
        return maker;
    }
};

// Installs an implementation for the lifetime of the object and puts the previous one back (tests).
template <class Interface>
class ScopedFormFactory {
public:
    explicit ScopedFormFactory(typename FormFactory<Interface>::Maker maker) : previous_(FormFactory<Interface>::get())
    {
        FormFactory<Interface>::set(std::move(maker));
    }
    ~ScopedFormFactory() { FormFactory<Interface>::set(previous_); }
    ScopedFormFactory(const ScopedFormFactory&) = delete;
    ScopedFormFactory& operator=(const ScopedFormFactory&) = delete;

private:
    typename FormFactory<Interface>::Maker previous_;
};

} // namespace kavro::framework
