/*
 * Runs the Principal Components display. It reads the component count from PCDialog, computes the
 * curve components and shows their eigenvalues. It then draws one plot per component pair through
 * PlotWindow with the screen layout. A single PrincipalComponentPlot is reused, and only its
 * component indices change from pass to pass.
 */
#include "plots/steps/principal_component_display.h"

#include "plots/core/principal_components.h"
#include "plots/drawing/principal_component_plot.h"
#include "plots/steps/plot_window.h"
#include "plots/steps/principal_component_dialogs.h"
#include "project/number_text.h"
#include "project/state.h"

#include <string>

void showPrincipalComponents(StepFrame& frame, const QVScale& scale, std::span<const QVItems> items,
                             std::span<const QVOptions> options, std::span<const float> xValues) {
    PCDialog& dialog = frame.form<PCDialog>();
    dialog.componentsText = "2";
    dialog.create(&frame.window());
    const int32_t numComponents = textToInt(dialog.componentsText);
    const int32_t numEvalPoints = scale.numEvalPoints;
    // Every component scored needs an eigenvector of its own.
    if (numComponents > numEvalPoints) {
        frame.showError("The number of principal components must be at most " +
                        std::to_string(numEvalPoints) + ".");
        return;
    }
    const CurvePrincipalComponents components =
        computeCurvePrincipalComponents(numComponents, items, options, numEvalPoints);
    // Without scores there is nothing true to plot.
    if (!components.computed) {
        frame.showError("The principal components could not be computed.");
        return;
    }

    EigenForm& eigenvalues = frame.form<EigenForm>();
    eigenvalues.eigenLines = formatEigenvalueLines(components.eigenvalues);
    eigenvalues.create(&frame.window());

    PlotWindow window(frame);
    const pagespec& layout = programState().screenPageSpec;
    // The component indices start at 0 and are set on each pass. The scores span points into
    // components, which lives until the loops end.
    PrincipalComponentPlot plot{scale.title1, scale.title2, 0,       0,
                                xValues,      items,        options, components.scores};
    // The indices are zero-based. With 3 components the passes are (0,1), (0,2) and (1,2); with 1
    // or fewer there are no plots, though the eigenvalues are still shown.
    for (int32_t up = 1; up < numComponents; ++up) {
        for (int32_t across = 0; across < up; ++across) {
            window.clear();
            plot.xComponent = across;
            plot.yComponent = up;
            drawPrincipalComponentPlot(window.canvas(), layout, plot);
            window.keep();
            // The final pair is across = numComponents - 2, up = numComponents - 1, so the last
            // plot stays up with no pause after it.
            const bool last = up == numComponents - 1 && across == up - 1;
            if (!last) {
                pauseBeforeNextPlot(frame);
            }
        }
    }
}

void pauseBeforeNextPlot(StepFrame& frame) {
    frame.form<NextPC>().create(&frame.window());
}
