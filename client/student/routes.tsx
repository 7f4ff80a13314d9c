import type { ComponentType } from "react";
import type { AppDeps } from "../core/boot/appDeps";
import { screenOf } from "../core/frame/RouteScreen";
import type { ScreenProps, ScreenTable } from "../core/frame/RouteScreen";
import { classTestsRouteScreens } from "./classTests/routes";
import { homeRouteScreens } from "./home/routes";
import { createLabMonitor } from "./integrity/monitor";
import { journalRouteScreens } from "./journal/routes";
import { PlayerExtensionsContext, type PlayerExtensions } from "./player/extensions";
import { playerRouteScreens } from "./player/routes";
import { practicalsRouteScreens } from "./practicals/routes";
import { BookmarkButton, BookmarkError } from "./practice/bookmarks/BookmarkButton";
import { BookmarksProvider } from "./practice/bookmarks/BookmarksProvider";
import { LeavePractice } from "./practice/LeavePractice";
import { practiceRouteScreens } from "./practice/routes";
import { progressRouteScreens } from "./progress/routes";
import { PracticeResultReview } from "./results/PracticeResultReview";
import { videosRouteScreens } from "./videos/routes";


// Practice adds its bookmark button to the player and its review under the receipt.
const practiceInPlayer: PlayerExtensions = {
  QuestionTools: ({ item, index, stem }) => (
    <>
      <BookmarkError />
      <BookmarkButton
        questionId={item.questionId}
        number={index + 1}
        stem={stem}
        testId="bookmark-question"
      />
    </>
  ),
  PracticeLeave: LeavePractice,
  PracticeReview: PracticeResultReview,
};

function withPractice(table: ScreenTable): ScreenTable {
  return Object.fromEntries(
    Object.keys(table).map((name) => [name, practiceAware(screenOf(table, name))]),
  );
}

function practiceAware(Screen: ComponentType<ScreenProps> | undefined) {
  if (!Screen) return undefined;
  return function PracticeAware(props: ScreenProps) {
    return (
      <PlayerExtensionsContext.Provider value={practiceInPlayer}>
        <BookmarksProvider>
          <Screen {...props} />
        </BookmarksProvider>
      </PlayerExtensionsContext.Provider>
    );
  };
}

/** The student's screens by route name. */
export const studentScreens: ScreenTable = {
  ...homeRouteScreens,
  ...classTestsRouteScreens,
  ...journalRouteScreens,
  ...practicalsRouteScreens,
  ...withPractice(playerRouteScreens({ labMonitor: (deps: AppDeps) => createLabMonitor(deps) })),
  ...practiceRouteScreens,
  ...progressRouteScreens,
  ...videosRouteScreens,
};
