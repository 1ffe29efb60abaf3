#pragma once

#include "platform/form.h"
#include "platform/resource.h"

#include <array>
#include <span>
#include <string>

// The forms of the principal components: the number of components to
// compute, the window of the first five eigenvalues, and the pause between
// two plots (the Compare step pauses its score plots with it too).

const qvp::FormResource& pcDialogResource();
const qvp::FormResource& eigenFormResource();
const qvp::FormResource& nextPCResource();

// The lines of the eigenvalue window: for each of the first five eigenvalues its number, the
// value with five decimals and its percentage of the sum of all the eigenvalues with one.
// Lines past the last eigenvalue are empty; a sum of 0 gives percentages of 0.0.
std::array<std::string, 5> formatEigenvalueLines(std::span<const float> eigenvalues);

class PCDialog_Base : public qvp::Form {
protected:
    PCDialog_Base() : Form(pcDialogResource()) {}
};

class PCDialog : public PCDialog_Base {
public:
    PCDialog();

    std::string componentsText; // the number of components as typed

protected:
    void formCreated() override;

private:
    void PCDialogButton_Click();
};

class EigenForm_Base : public qvp::Form {
protected:
    EigenForm_Base() : Form(eigenFormResource()) {}
};

class EigenForm : public EigenForm_Base {
public:
    EigenForm();

    std::array<std::string, 5> eigenLines;

protected:
    void formCreated() override;

private:
    void EigenButton_Click();
};

class NextPC_Base : public qvp::Form {
protected:
    NextPC_Base() : Form(nextPCResource()) {}
};

class NextPC : public NextPC_Base {
public:
    NextPC();

private:
    void OKButton_Click();
};
