import type { ScreenProps, ScreenTable } from "../../core/frame/RouteScreen";
import { BookmarksProvider } from "./bookmarks/BookmarksProvider";
import { BookmarksScreen } from "./bookmarks/BookmarksScreen";
import { PracticeScreen } from "./PracticeScreen";

function PracticeRoute({ navigate }: ScreenProps) {
  return <PracticeScreen navigate={navigate} />;
}

function BookmarksRoute({ navigate }: ScreenProps) {
  return (
    <BookmarksProvider>
      <BookmarksScreen navigate={navigate} />
    </BookmarksProvider>
  );
}

/** The `practice` and `bookmarks` routes for the frame's student table. */
export const practiceRouteScreens: ScreenTable = {
  practice: PracticeRoute,
  bookmarks: BookmarksRoute,
};
