# The tests that take more than a few seconds on a 2-core machine: they run programs over whole
# projects, read the real HEC-RAS models or check drawings with ezdxf. They are labelled "slow" and
# every other test "quick", so `ctest -L quick` is the run to make while working; the whole suite
# runs both. A name here that is no longer a test is passed over.
set(TAMBRIL_SLOW_TESTS
  DamagedReportSweep.EveryCutBeforeTheTableEndsIsAnError
  DrawingEditor.ADwgOpensOffTheWindowsThreadAndStopsOnCancelOrClose
  DrawingReader.HostileSizesEndQuickly
  DrawingSamples.ReadAsEzdxfReadsThem
  DrawingSamples.SavedUnchangedTheyReadTheSame
  DrawingSamples.TextsSitAtTheirAlignmentPoints
  DrawingWriter.ChangesReachTheFileAndEzdxfSeesThem
  DrawingWriter.HandlesOfNewRecordsAreNewAndBelowTheSeed
  DwgConversion.AConverterThatDoesNotEndIsEndedWithItsGroup
  DwgConversion.OpeningOffTheCallersThreadReportsItsStages
  DwgSamples.PaintAsTheirDxfTwinsWithTheLayersTheDwgHasOn
  DwgSamples.WhatTheConverterLeavesOutIsSaid
  DwgWriterTool.WritesADrawingLibreDwgReadsBackFigureForFigure
  DxfRealProjects.EveryProjectGivesAReadableSheetFileWithEverythingOnItsGrid
  DxfRun.TitlesBeyondTheCodePageAreEscapedAndSaidOnce
  EditorScreens.ADwgOpenedAndItsProgress
  Generated/GeneratedModels.KeepEverythingOnTheirGrids/benchExtraction
  Generated/GeneratedModels.KeepEverythingOnTheirGrids/benchRun
  Generated/GeneratedModels.KeepEverythingOnTheirGrids/everyKind
  PanelPdf.ChosenPanelsArePagesAtTrueScaleWithTextsFontsAndPens
  PlanResultsBadInput.DamageAnywhereIsAnErrorOrHarmless
  PlanResultsBadInput.DamagedCulvertAndInlineDataIsSaid
  PlanResultsStructures.CulvertsStandAsTheReportsCulvertsDo
  PlanResultsStructures.FacesFillTheColumnsTheReportsFacesFill
  PlanResultsStructures.InlineWeirsStandAsTheReportsDo
  RowStages.TheExtractionsTablesAreItsRowsAfterTheLastStage
  SheetsBatch.AnInterruptReachesEveryProjectsRun
  SheetsFileSafety.AnInterruptLeavesTheTargetsAndNoScratch
  SheetsHec2.EachDeckWithItsOutputGivesSheets
  SheetsOutputDigests.EveryProjectGivesTheSameFilesAsBefore
  SheetsResults.CulvertsAndInlineStructuresAreDrawn
  SheetsResults.EachResultsFileGivesSheetsAndAProjectDatabase
  TableWriterTest.OnItsOwnThreadLeavesWhatWritingTheRowsAtOnceLeaves
)
