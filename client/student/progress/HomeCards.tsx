import type { Navigate } from "../../core/frame/routes";
import { ContinuePracticeCard } from "../practice/ContinuePracticeCard";
import { RevisitCard } from "./RevisitCard";
import { WeeklyCard } from "./WeeklyCard";

/** The practice and progress cards of the student home: continue, this week, chapter to revisit. */
export function HomeCards({ navigate }: { navigate: Navigate }) {
  return (
    <div className="vx-stack" data-testid="home-practice-cards">
      <ContinuePracticeCard navigate={navigate} />
      <div className="vx-grid vx-progress-cards">
        <WeeklyCard />
        <RevisitCard navigate={navigate} />
      </div>
    </div>
  );
}
